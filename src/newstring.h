#ifndef NEWSTRING_H
#define NEWSTRING_H

// The agent's one text type: an owned, NUL-terminated character string whose
// heap block is always exactly its length plus one. The length is not stored;
// it is counted whenever it is needed.
class String {
public:
    String();
    String(const char* text);  // text must not be null
    String(const String& other);
    ~String();

    int length() const;
    const char* c_str() const;

    // Character i for 0 <= i < length(); any other index ends the process
    // with a message on standard output and exit status 1.
    const char& operator[](int i) const;

    // Replace the text with a copy of the other; 1, or 0 when no block was had.
    int operator=(const String& other);
    int operator=(const char* text);

    // Append the other text; answers the new length.
    int operator+=(const String& other);
    String operator+(const String& other) const;

    bool operator==(const String& other) const;
    bool operator!=(const String& other) const;
    bool operator>(const String& other) const;

    // Index of the first c at or after start; -1 when start >= length() or
    // there is none. A negative start counts as 0.
    int find(char c, int start) const;

    // Insert characters index .. index+count-1 of src at pos (0 <= pos <=
    // length()); answers count, or -1 with nothing changed when count < 1 or
    // the range passes the end of src.
    int insert(int pos, String src, int index, int count);

private:
    char* _buffer;
};

#endif
