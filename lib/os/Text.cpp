// UTF-8 characters and file-name comparison.
#include "lib/os/Text.h"

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

int Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

} // namespace

std::size_t OS_CharLen(const char* p) {
    if (p == nullptr || *p == '\0') {
        return 0;
    }
    unsigned char lead = static_cast<unsigned char>(*p);
    std::size_t len;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
    } else {
        return 1; // a stray continuation byte or a lead byte UTF-8 never uses
    }
    // Each following byte is checked before the next is looked at, so the scan
    // stops at a terminator (which is no continuation byte).
    for (std::size_t i = 1; i < len; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(p[i]))) {
            return 1;
        }
    }
    return len;
}

const char* OS_CharNext(const char* p) {
    return p == nullptr ? p : p + OS_CharLen(p);
}

char* OS_CharNext(char* p) {
    return p == nullptr ? p : p + OS_CharLen(p);
}

int OS_CompareNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    }
    for (;; ++a, ++b) {
        int ca = Fold(static_cast<unsigned char>(*a));
        int cb = Fold(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

int OS_CompareNoCaseN(const char* a, const char* b, std::size_t n) {
    if (a == nullptr || b == nullptr) {
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    }
    for (std::size_t i = 0; i < n; ++i) {
        int ca = Fold(static_cast<unsigned char>(a[i]));
        int cb = Fold(static_cast<unsigned char>(b[i]));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
    return 0;
}
