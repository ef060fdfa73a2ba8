// cString: the engine's one text type. 8-bit text with a terminating zero byte in a buffer from the
// tracked heap; an empty string owns no buffer. A buffer for n characters is always requested with
// max(41, n + 1) bytes, so short strings sit in one small heap block and keep it while they change
// length within it. Number formatting here (and in FormatText) always uses the "C" locale.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/Assert.h"
#include "base/cTracked.h"

// printf-style formatting into a caller's buffer of 256 bytes; never writes more than 256 bytes
// (the text is cut and zero-terminated when longer). Numbers use the "C" locale.
void FormatText(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

class cString : public cTracked {
public:
    static constexpr int MIN_BUFFER_SIZE = 41;  // bytes requested for any non-empty string at least

    cString() = default;
    cString(const char* text) { Assign(text, text ? static_cast<int>(std::strlen(text)) : 0); }
    // Copies exactly length bytes (zero bytes included) and stores length; length <= 0 gives the
    // empty string. GetLength still stops at the first zero byte.
    cString(const char* text, int length) { Assign(text, text ? length : 0); }
    cString(const cString& other) { Assign(other.data, other.length); }
    // Takes over the other's buffer; the other is left empty. A string that was returned or built
    // by operator+ changes owner without a request to the heap.
    cString(cString&& other) noexcept : data(other.data), length(other.length) {
        other.data = nullptr;
        other.length = 0;
    }
    // Decimal text of value padded with blanks to width characters; a negative width pads with
    // zeros to -width characters; width 0 gives the plain number.
    cString(int value, int width);
    // Fixed-point text of value with precision decimals, padded with blanks to width characters
    // (a negative width left-justifies, a negative precision means the default of 6).
    cString(float value, int width, int precision);
    ~cString() { MemFree(data); }

    cString& operator=(const cString& other) {
        if (&other != this) {
            Assign(other.data, other.length);
        }
        return *this;
    }
    // Frees this string's buffer and takes over the other's; the other is left empty.
    cString& operator=(cString&& other) noexcept {
        if (&other != this) {
            MemFree(data);
            data = other.data;
            length = other.length;
            other.data = nullptr;
            other.length = 0;
        }
        return *this;
    }
    cString& operator=(const char* text) {
        Assign(text, text ? static_cast<int>(std::strlen(text)) : 0);
        return *this;
    }
    // Copies exactly length bytes, as the (text, length) constructor does. A text of the stored
    // length is copied into the buffer as it is, so the buffer is only requested anew when the
    // length changes.
    void Set(const char* text, int n) {
        if (text && n > 0 && n == length) {
            std::memmove(data, text, static_cast<size_t>(n));
            return;
        }
        Assign(text, text ? n : 0);
    }
    cString& operator+=(const char* text) {
        if (text) {
            Append(text, static_cast<int>(std::strlen(text)));
        }
        return *this;
    }
    cString& operator+=(char c) {
        Append(&c, 1);
        return *this;
    }

    // Byte-for-byte comparison of the texts; the empty string equals only "" (and a null pointer).
    bool operator==(const char* text) const { return std::strcmp(GetText(), text ? text : "") == 0; }
    bool operator!=(const char* text) const { return !(*this == text); }
    // Strings of different stored lengths are never equal; otherwise the texts are compared.
    bool operator==(const cString& other) const {
        return length == other.length && std::strcmp(GetText(), other.GetText()) == 0;
    }
    bool operator!=(const cString& other) const { return !(*this == other); }

    // n > 0: keeps the leading characters, stores length n and a zero at position n (characters
    // behind the old text are undefined); n <= 0 frees the buffer.
    void SetLength(int n) { Resize(n); }

    const char* GetText() const { return data ? data : ""; }
    // The character at position i of 0 .. stored length, the terminating zero included (checked in
    // debug builds).
    char operator[](int i) const {
        ENGINE_ASSERT(i >= 0 && i <= length);
        return GetText()[i];
    }
    // Characters before the first zero byte (not the stored length).
    int GetLength() const { return data ? static_cast<int>(std::strlen(data)) : 0; }
    // The stored length: the position of the terminating zero.
    int GetStoredLength() const { return length; }

    // Substrings. Positions and counts are clamped to the text: a start below 0 counts as 0, a
    // count reaching past the end stops at the end, a negative count or a start past the end gives
    // the empty string.
    cString Mid(int start, int count) const {
        const int textLength = GetLength();
        if (start < 0) {
            start = 0;
        }
        if (start >= textLength || count <= 0) {
            return cString();
        }
        if (count > textLength - start) {
            count = textLength - start;
        }
        return cString(data + start, count);
    }
    cString Mid(int start) const { return Mid(start, GetLength() - (start < 0 ? 0 : start)); }
    cString Left(int count) const { return Mid(0, count); }
    cString Right(int count) const {
        if (count <= 0) {
            return cString();
        }
        return Mid(GetLength() - count, count);
    }

    // Appends the texts of count other strings in one change of length, as many += would in turn:
    // a long text built from many parts then moves once, not once a part.
    void Append(const cString* parts, int count) {
        int total = 0;
        for (int i = 0; i < count; ++i) {
            ENGINE_ASSERT(&parts[i] != this);
            total += parts[i].GetLength();
        }
        if (total <= 0) {
            return;
        }
        int at = length;
        Resize(length + total);
        for (int i = 0; i < count; ++i) {
            const int k = parts[i].GetLength();
            if (k > 0) {
                std::memcpy(data + at, parts[i].data, static_cast<size_t>(k));
                at += k;
            }
        }
    }

    // Position of the first line feed (byte 10), or -1.
    int FindLineFeed() const {
        const char* found = data ? std::strchr(data, '\n') : nullptr;
        return found ? static_cast<int>(found - data) : -1;
    }

private:
    // The one step behind every change of length: n > 0 (re)allocates max(41, n + 1) bytes, stores
    // n and the terminating zero; n <= 0 frees the buffer.
    void Resize(int n) {
        if (n <= 0) {
            MemFree(data);
            data = nullptr;
            length = 0;
            return;
        }
        const int size = n + 1 > MIN_BUFFER_SIZE ? n + 1 : MIN_BUFFER_SIZE;
        // One fixed tag: the heap's records show all string storage as one source, whoever made it.
        data = static_cast<char*>(MemReallocate(data, static_cast<size_t>(size), "base/cString", 100));
        length = n;
        data[n] = 0;
    }
    // Text may point into this string's own buffer: it is moved into place before the buffer can move.
    void Assign(const char* text, int n) {
        if (n <= 0) {
            Resize(0);
            return;
        }
        if (data && text >= data && text <= data + length) {
            std::memmove(data, text, static_cast<size_t>(n));
            Resize(n);
            return;
        }
        Resize(n);
        std::memcpy(data, text, static_cast<size_t>(n));
    }
    void Append(const char* text, int k) {
        if (k <= 0) {
            return;
        }
        const bool own = data && text >= data && text <= data + length;
        const ptrdiff_t offset = own ? text - data : 0;
        Resize(length + k);
        std::memmove(data + length - k, own ? data + offset : text, static_cast<size_t>(k));
    }

    char* data = nullptr;  // owned; characters and a zero byte, null for the empty string
    int32_t length = 0;    // stored length: position of the terminating zero
};

inline cString operator+(const cString& left, const cString& right) {
    cString result(left);
    result += right.GetText();
    return result;
}
inline cString operator+(const cString& left, const char* right) {
    cString result(left);
    result += right;
    return result;
}
// A temporary on the left (a + b + c) is appended to in place and handed on.
inline cString operator+(cString&& left, const cString& right) {
    left += right.GetText();
    return static_cast<cString&&>(left);
}
inline cString operator+(cString&& left, const char* right) {
    left += right;
    return static_cast<cString&&>(left);
}
inline cString operator+(const char* left, const cString& right) {
    cString result(left);
    result += right.GetText();
    return result;
}
