#include "newstring.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string.h>  // strnlen

namespace {

// A block of exactly length + 1 characters holding a copy of text.
char* copyOf(const char* text, std::size_t length)
{
    char* block = new char[length + 1];
    std::memcpy(block, text, length + 1);
    return block;
}

}  // namespace

String::String() : _buffer(new char[1])
{
    _buffer[0] = '\0';
}

String::String(const char* text)
{
    assert(text != nullptr);
    _buffer = copyOf(text, std::strlen(text));
}

String::String(const String& other) : _buffer(copyOf(other._buffer, std::strlen(other._buffer))) {}

String::~String()
{
    delete[] _buffer;
    _buffer = nullptr;
}

int String::length() const
{
    return static_cast<int>(std::strlen(_buffer));
}

const char* String::c_str() const
{
    return _buffer;
}

const char& String::operator[](int i) const
{
    // strnlen looks no further than i + 1 characters, so checking an index
    // near the front of a long text stays cheap.
    if (i < 0 ||
        ::strnlen(_buffer, static_cast<std::size_t>(i) + 1) <= static_cast<std::size_t>(i)) {
        std::printf("attempt to access outside array bounds, after char %d in string %s\n", i,
                    _buffer);
        std::fflush(stdout);
        std::exit(1);
    }
    return _buffer[i];
}

int String::operator=(const String& other)
{
    return *this = other._buffer;
}

int String::operator=(const char* text)
{
    // The copy is made before the old block goes, so text may point into our
    // own buffer; when no block is had, the old text is kept.
    std::size_t length = std::strlen(text);
    char* block = new (std::nothrow) char[length + 1];
    if (block == nullptr)
        return 0;
    std::memcpy(block, text, length + 1);
    delete[] _buffer;
    _buffer = block;
    return 1;
}

int String::operator+=(const String& other)
{
    // Both texts are read before the old block is freed, so appending a
    // string to itself gives its text twice.
    std::size_t ownLength = std::strlen(_buffer);
    std::size_t otherLength = std::strlen(other._buffer);
    char* block = new char[ownLength + otherLength + 1];
    std::memcpy(block, _buffer, ownLength);
    std::memcpy(block + ownLength, other._buffer, otherLength + 1);
    delete[] _buffer;
    _buffer = block;
    return static_cast<int>(ownLength + otherLength);
}

String String::operator+(const String& other) const
{
    String sum(*this);
    sum += other;
    return sum;
}

bool String::operator==(const String& other) const
{
    return std::strcmp(_buffer, other._buffer) == 0;
}

bool String::operator!=(const String& other) const
{
    return std::strcmp(_buffer, other._buffer) != 0;
}

bool String::operator>(const String& other) const
{
    return std::strcmp(_buffer, other._buffer) > 0;
}

int String::find(char c, int start) const
{
    if (start < 0)
        start = 0;
    int ownLength = length();
    if (start >= ownLength)
        return -1;
    const void* hit = std::memchr(_buffer + start, c, static_cast<std::size_t>(ownLength - start));
    return hit == nullptr ? -1 : static_cast<int>(static_cast<const char*>(hit) - _buffer);
}

int String::insert(int pos, String src, int index, int count)
{
    int ownLength = length();
    if (count < 1 || static_cast<long long>(index) + count - 1 >= src.length())
        return -1;
    // A position outside the text would write outside the new block.
    if (pos < 0 || pos > ownLength)
        return -1;
    // The range is known to end inside src, so checking its first character
    // checks all of it; a negative index ends the process here.
    const char* from = &src[index];

    char* block = new char[static_cast<std::size_t>(ownLength) + count + 1];
    std::memcpy(block, _buffer, static_cast<std::size_t>(pos));
    std::memcpy(block + pos + count, _buffer + pos, static_cast<std::size_t>(ownLength - pos));
    std::memcpy(block + pos, from, static_cast<std::size_t>(count));
    block[ownLength + count] = '\0';
    delete[] _buffer;
    _buffer = block;
    return count;
}
