#!/usr/bin/env python3
"""The manual as it is shipped: one file beside the programs.

    inline-pictures.py resources/VantroHX.html OUT.html

Every picture the manual shows from its folder (<img src="manual/x.png">) is
put into the page itself as a data: address; a picture that is missing
stops it (the manual must not ship with a broken picture)."""
import base64
import pathlib
import re
import sys


def main() -> int:
    source, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    text = source.read_text(encoding="utf-8")
    missing = []

    def inline(match: re.Match) -> str:
        picture = source.parent / match.group(2)
        if not picture.is_file():
            missing.append(str(picture))
            return match.group(0)
        data = base64.b64encode(picture.read_bytes()).decode("ascii")
        return f'{match.group(1)}"data:image/png;base64,{data}"'

    text = re.sub(r'(<img\b[^>]*?\bsrc=)"([^":]+\.png)"', inline, text)
    if missing:
        print("inline-pictures: missing " + ", ".join(missing), file=sys.stderr)
        return 1
    out.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
