#!/usr/bin/env python3
"""Writes the built-in set texts under resources/pet/ (CR LF line ends).

The .pet files are committed; run this only after changing the tables below:
    python3 tools/gen-pet.py [output folder]
"""

import os
import re
import sys

SEPARATOR = "_" * 81

def read_categories():
    """The category table of app/PlugInAP.cpp, in its order: the one place
    where the names are written."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "PlugInAP.cpp")
    with open(source, encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("s_Categories[PLUGIN_CATEGORY_COUNT] = {"):]
    table = table[:table.index("};")]
    return re.findall(r'"([^"]*)"', table)


CATEGORIES = read_categories()
# The texts of the original hosts name the 24 categories the program always
# had; the categories added for today's hosts follow them in the table.
ORIGINAL_CATEGORIES = CATEGORIES[:24]
PREMIERE_CATEGORIES = [c for c in ORIGINAL_CATEGORIES if c.startswith("Premiere ")]
PHOTOSHOP_CATEGORIES = [c for c in ORIGINAL_CATEGORIES if c.startswith("Photoshop ")]
PHOTOSHOP_TODAY_CATEGORIES = [c for c in CATEGORIES if c.startswith("Photoshop ")]


def record(base, name, icon=None, basesets=(), categories=(), plugins=()):
    return dict(base=base, name=name, icon=icon, basesets=list(basesets),
                categories=list(categories), plugins=list(plugins))


def plus(names):
    return [("+", n) for n in names]


# Descriptions carried in the _PLUGIN lines: what the program itself writes
# for a plug-in it knows only by its file (the relative path), and a few of
# the longer forms the program shows for known plug-ins.
DESCRIPTIONS = {
    "cm-vfw.prm": "Microsoft AVI (cm-vfw.prm) Video for Windows",
    "im-vfw.prm": "Microsoft AVI (im-vfw.prm) Video for Windows",
    "rm-avi.prm": "Microsoft AVI (rm-avi.prm) Video for Windows",
    "cm-moov.prm": "QuickTime (cm-moov.prm) Movie Compiler",
    "im-moov.prm": "QuickTime (im-moov.prm) Movie Importer",
    "pm-moov.prm": "QuickTime (pm-moov.prm) Movie Playback",
    "rm-moov.prm": "QuickTime (rm-moov.prm) Movie Capture",
}


def full_base_photoshop(first_illustrator):
    cats = PHOTOSHOP_CATEGORIES + ["Illustrator Plug-Ins"]
    if first_illustrator:
        cats = ["Illustrator Plug-Ins"] + PHOTOSHOP_CATEGORIES
    return [
        record(True, "Full Base", categories=plus(cats)),
        record(False, "Full", basesets=plus(["Full Base"])),
    ]


AFTERFX = [
    record(True, "Full Base", categories=plus(
        ["AfterFX Plug-Ins", "AfterFX Accelerators", "AfterFX Special Effects",
         "AfterFX File I/O Modules"] + PHOTOSHOP_CATEGORIES + ["Illustrator Plug-Ins"])),
    record(False, "Full", basesets=plus(["Full Base"])),
]

PREMIERE_FULL_BASE_CATEGORIES = plus(PREMIERE_CATEGORIES + [
    "Photoshop Filters", "Photoshop Format", "Photoshop Parsers", "Other Plug-Ins"])

P42_LEAN = [("+", "Full Base")] + [("-", n) for n in [
    "Fat Components", "Fat Importers", "Fat Filters", "Fat Effects", "Fat Exporters",
    "Fat Photoshop"]]

PREMIERE42 = [
    record(True, "Full Base", "#17", categories=PREMIERE_FULL_BASE_CATEGORIES),
    record(True, "Video For Windows", "#22", plugins=["D-VFW.prm", "H-VFW.prm"]),
    record(True, "QuickTime", "#21", plugins=[
        "D-AIFF.prm", "D-PICT.prm", "D-QTW.prm", "H-MOOV.prm", "H-PICS.prm", "H-PICT.prm"]),
    record(True, "FLC+FLI", "#1", plugins=["D-FLI.prm", "EX-FLC.prm"]),
    record(True, "Fat Components", "#1", plugins=[
        "H-ALYZ.prm", "H-BATC.prm", "H-BMOVI.prm", "H-CNFORM.prm", "H-MINI.prm",
        "H-STEP.prm", "h-titl.prm"]),
    record(True, "Fat Importers", "#1", plugins=[
        "D-8BPS.prm", "D-FILM.prm", "D-PCX.prm", "D-TGA.prm", "D-TIFF.prm", "D-WMF.prm",
        "D-FLI.prm"]),
    record(True, "Fat Filters", "#1", plugins=[
        "FL-ANTI.prm", "FL-BACKA.prm", "FL-BACKV.prm", "FL-BEND.prm", "FL-ECHO.prm",
        "FL-EDGE.prm", "FL-EMBSS.prm", "FL-GHOST.prm", "FL-INVRT.prm", "FL-LENZ.prm",
        "FL-LEVEL.prm", "FL-LFILL.prm", "FL-MED.prm", "FL-MIRR.prm", "FL-MOSAI.prm",
        "FL-POST.prm", "FL-PTIME.prm", "FL-RFILL.prm", "FL-RIPPL.prm", "FL-ROLL.prm",
        "FL-SEDGE.prm", "FL-SHARP.prm", "FL-SMORE.prm", "FL-SOLAR.prm", "FL-STROB.prm",
        "FL-TINT.prm", "FL-VNOIS.prm", "FL-XTRCT.prm"]),
    record(True, "Fat Effects", "#1", plugins=[
        "FX-BARND.prm", "FX-BSLID.prm", "FX-BWIPE.prm", "FX-CHKRB.prm", "FX-CHKWP.prm",
        "FX-CURTN.prm", "FX-DIRCT.prm", "FX-DISPL.prm", "FX-DOORS.prm", "FX-FLIPO.prm",
        "FX-FOLDU.prm", "FX-FUNNL.prm", "FX-ICRSS.prm", "FX-IDIAM.prm", "FX-IRISS.prm",
        "FX-ISTAR.prm", "FX-PAGET.prm", "FX-PAGPL.prm", "FX-PEELB.prm", "FX-PNWHL.prm",
        "FX-PSPLT.prm", "FX-PUSH.prm", "FX-RBLK.prm", "FX-RINVT.prm", "FX-ROLLA.prm",
        "FX-SLASH.prm", "FX-SLDBX.prm", "FX-SLIDB.prm", "FX-SPBOX.prm", "FX-SPLIT.prm",
        "FX-SQUIS.prm", "FX-STRCH.prm", "FX-STRIN.prm", "FX-SWIRL.prm", "FX-SWNGI.prm",
        "FX-SWNGO.prm", "FX-TUMBL.prm", "FX-TXTZ.prm", "FX-VENET.prm", "FX-XSTRT.prm",
        "FX-XZOOM.prm", "FX-ZBOX.prm", "FX-ZMTRL.prm", "FX-ZZB.prm"]),
    record(True, "Fat Exporters", "#1", plugins=[
        "X-ARTI.prm", "X-MCIVCR.prm", "X-VLAN.prm", "EX-CMX.prm", "EX-CMX34.prm",
        "EX-GVG.prm", "EX-RAW.prm", "EX-SONY.prm"]),
    record(True, "Fat Photoshop", "#16", plugins=[
        "FLARE8B.8BF", "RADIAL8B.8BF", "TWIRL8B.8BF", "WAVE8B.8BF", "WIND8B.8BF"]),
    record(False, "Full", basesets=plus(["Full Base"])),
    record(False, "Lean", "#17", basesets=P42_LEAN),
    record(False, "AVI (no MOV)", "#17",
           basesets=P42_LEAN + [("-", "QuickTime"), ("-", "FLC+FLI")]),
    record(False, "MOV (no AVI)", "#17",
           basesets=P42_LEAN + [("-", "Video For Windows"), ("-", "FLC+FLI")]),
]

P5_LEAN_DPS = [("+", "Full Base")] + [("-", n) for n in [
    "Fat Components", "Fat Importers", "Fat Filters", "Fat Effects", "Fat Exporters",
    "Fat Photoshop"]]
P5_LEAN = P5_LEAN_DPS + [("-", "DPS Perception")]

PREMIERE5 = [
    record(True, "Full Base", "#19", categories=PREMIERE_FULL_BASE_CATEGORIES),
    record(True, "Video For Windows", "#22", plugins=[
        "cm-vfw.prm", "cm-wav.prm", "rm-avi.prm", "im-vfw.prm", "im-wav.prm"]),
    record(True, "DirectShow", "#22", plugins=["pm-am.prm", "im-mpeg.prm"]),
    record(True, "QuickTime", "#21", plugins=[
        "ex-flat.prm", "cm-moov.prm", "rm-moov.prm", "im-moov.prm", "pm-moov.prm",
        "im-aiff.prm", "fl-qt.prm", "FX-qt.prm"]),
    record(True, "DPS Perception", "#22", plugins=[
        "cm-pvr.prm", "rm-pvr.prm", "pm-pvr.prm", "im-pvr.prm"]),
    record(True, "FLC+FLI", "#1", plugins=["cm-flc.prm"]),
    record(True, "Fat Components", "#1", plugins=[
        "h-alyz.prm", "h-batc.prm", "h-batchp.prm", "h-stepgen.prm"]),
    record(True, "Fat Importers", "#1", plugins=[
        "im-8765.prm", "im-colr.prm", "im-film.prm", "im-fli.prm", "im-offl.prm",
        "im-pict.prm", "im-tiff.prm", "d-layr.prm", "d-pcx.prm", "d-wmf.prm"]),
    record(True, "Fat Filters", "#1", plugins=[
        "fl-Autopan.prm", "fl-backa.prm", "fl-bend.prm", "fl-camra.prm", "fl-Chorus.prm",
        "fl-clip.prm", "fl-edge.prm", "fl-embss.prm", "FL-FACET.prm", "fl-Flanger.prm",
        "fl-ghost.prm", "fl-lenz.prm", "fl-level.prm", "fl-lfill.prm", "fl-mirr.prm",
        "fl-mosai.prm", "fl-Multi-Effect.prm", "fl-Multitap-Delay.prm", "fl-post.prm",
        "fl-ptime.prm", "fl-repl.prm", "fl-rfill.prm", "fl-rippl.prm", "fl-sedge.prm",
        "fl-sharp.prm", "fl-smore.prm", "fl-solar.prm", "fl-strob.prm", "fl-vhold.prm",
        "fl-vnois.prm", "fl-xtrct.prm"]),
    record(True, "Fat Effects", "#1", plugins=[
        "FX-BARND.prm", "FX-BSLID.prm", "FX-BWIPE.prm", "FX-CHKRB.prm", "FX-CHKWP.prm",
        "FX-CURTN.prm", "FX-DIRCT.prm", "FX-DISPL.prm", "FX-DOORS.prm", "FX-FLDUP.prm",
        "FX-FLIPO.prm", "FX-FUNNL.prm", "FX-ICRSS.prm", "FX-IDIAM.prm", "FX-IPNT.prm",
        "FX-IRISS.prm", "FX-ISTAR.prm", "FX-MOTIO.prm", "FX-PAGET.prm", "FX-PAGPL.prm",
        "FX-PEELB.prm", "FX-PNWHL.prm", "FX-PSPLT.prm", "FX-RADWP.prm", "FX-RBLK.prm",
        "FX-ROLLA.prm", "FX-SHAPE.prm", "FX-SLASH.prm", "FX-SLDBX.prm", "FX-SLIDB.prm",
        "FX-SPBOX.prm", "FX-SPINA.prm", "FX-SQUIS.prm", "FX-STRCH.prm", "FX-STRIN.prm",
        "FX-SWNGI.prm", "FX-SWNGO.prm", "FX-TUMBL.prm", "FX-TXTZ.prm", "FX-VENET.prm",
        "FX-XSTRT.prm", "FX-XZOOM.prm", "FX-ZBOX.prm", "FX-ZMTRL.prm", "FX-ZZB.prm"]),
    record(True, "Fat Exporters", "#1", plugins=[
        "cm-dib.prm", "cm-flc.prm", "cm-flm.prm", "cm-gifstill.prm", "cm-tga.prm",
        "cm-tif.prm", "cm-wav.prm", "ex-cmx.prm", "ex-cmx34.prm", "ex-gvg.prm",
        "ex-sony5k.prm", "ex-sony91k.prm", "ex-sony9k.prm"]),
    record(True, "Fat Photoshop", "#16", plugins=[
        "Crysta8B.8bf", "Pinch8b.8bf", "Pointi8B.8bf", "Polar8b.8bf", "Radial8B.8bf",
        "Shear8b.8bf", "Spheri8b.8bf", "Tiles8b.8bf", "Zigzag8b.8bf"]),
    record(False, "Full", "#19", basesets=plus(["Full Base"])),
    record(False, "Lean", "#19", basesets=P5_LEAN),
    record(False, "Lean+DPS", "#19", basesets=P5_LEAN_DPS),
    record(False, "AVI (no MOV)", "#19",
           basesets=P5_LEAN + [("-", "QuickTime"), ("-", "FLC+FLI")]),
    record(False, "MOV (no AVI)", "#19",
           basesets=P5_LEAN + [("-", "Video For Windows"), ("-", "DirectShow"),
                               ("-", "FLC+FLI")]),
]

# The hosts of today: "Full" enables every category the host loads, the
# plug-ins no rule classifies ("Other Plug-Ins") among them.
PHOTOSHOP_TODAY = [
    record(True, "Full Base", categories=plus(PHOTOSHOP_TODAY_CATEGORIES + ["Other Plug-Ins"])),
    record(False, "Full", basesets=plus(["Full Base"])),
]

ILLUSTRATOR_TODAY = [
    record(True, "Full Base", categories=plus(
        ["Illustrator Plug-Ins"] + PHOTOSHOP_CATEGORIES + ["Other Plug-Ins"])),
    record(False, "Full", basesets=plus(["Full Base"])),
]

PREMIERE_PRO = [
    record(True, "Full Base", "#19", categories=plus(
        PREMIERE_CATEGORIES + ["AfterFX Special Effects", "Other Plug-Ins"])),
    record(False, "Full", "#19", basesets=plus(["Full Base"])),
]

# A sample showing every line the format knows.
SAMPLE = [
    record(True, "Sample Base", "#16",
           categories=[("+", "Photoshop Filters"), ("-", "Photoshop Acquire")],
           plugins=["WAVE8B.8BF", "Filters\\TWIRL8B.8BF"]),
    record(True, "Sample Extras", plugins=["FLARE8B.8BF"]),
    record(False, "Sample", "#17",
           basesets=[("+", "Sample Base"), ("-", "Sample Extras")],
           categories=[("+", "Photoshop Format"), ("-", "Other Plug-Ins")],
           plugins=[("RADIAL8B.8BF", "Radial Blur (RADIAL8B.8BF)"),
                    ("Extras\\WIND8B.8BF", None)]),
]

SAMPLE_NOTES = [
    "Vantro HX plug-in set text (sample).",
    "Lines: PLUGINSET or BASEPLUGINSET starts a record, then in any order",
    "_ICON (\"#number\" of a program icon, or an icon file), _BASESET and",
    "_CATEGORY (+ include, - exclude, then the quoted name) and _PLUGIN",
    "(quoted relative path, then optionally a comma and a quoted description).",
    "Any other line (like these) is a comment.",
]

TEXTS = {
    "PHOTOSHOP4x": ("Adobe Photoshop 4.x", full_base_photoshop(False)),
    "ILLUSTRATOR": ("Adobe Illustrator", full_base_photoshop(True)),
    "AFTERFX3x": ("Adobe After Effects 3.x", AFTERFX),
    "AFTERFX4x": ("Adobe After Effects 3.x", AFTERFX),
    "PREMIERE42": ("Adobe Premiere 4.2", PREMIERE42),
    "PREMIERE5x": ("Adobe Premiere 5.x", PREMIERE5),
    "PHOTOSHOPCC": ("Adobe Photoshop (Photoshop.exe)", PHOTOSHOP_TODAY),
    "ILLUSTRATORCC": ("Adobe Illustrator (Support Files)", ILLUSTRATOR_TODAY),
    "PREMIEREPRO": ("Adobe Premiere Pro", PREMIERE_PRO),
    "SAMPLE": (None, SAMPLE),
}


def render(title, records):
    lines = []
    if title is None:
        lines += SAMPLE_NOTES
    else:
        lines.append("Vantro HX built-in plug-in sets: %s" % title)
    lines += ["", SEPARATOR, ""]
    for i, r in enumerate(records):
        if i:
            lines += ["", SEPARATOR, ""]
        lines.append('%s:"%s"' % ("BASEPLUGINSET" if r["base"] else "PLUGINSET", r["name"]))
        if r["icon"] is not None:
            lines.append('_ICON:"%s"' % r["icon"])
        for state, name in r["basesets"]:
            lines.append('_BASESET:%s"%s"' % (state, name))
        for state, name in r["categories"]:
            lines.append('_CATEGORY:%s"%s"' % (state, name))
        for path in r["plugins"]:
            desc = None if isinstance(path, tuple) else DESCRIPTIONS.get(path, path)
            if isinstance(path, tuple):
                path, desc = path
            if desc is None:
                lines.append('_PLUGIN:"%s"' % path)
            else:
                lines.append('_PLUGIN:"%s","%s"' % (path, desc))
    lines += ["", SEPARATOR]
    return "".join(line + "\r\n" for line in lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "pet")
    os.makedirs(out, exist_ok=True)
    for name, (title, records) in TEXTS.items():
        with open(os.path.join(out, name + ".pet"), "wb") as f:
            f.write(render(title, records).encode("ascii"))


if __name__ == "__main__":
    main()
