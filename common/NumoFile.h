#pragma once
// A byte source that reads either a disk file or an in-memory text through one
// interface; the parsers read program text through it and the file device reads and
// writes through it. It reads from the text while one is set, else from the disk file
// while the stream is open; "open" means either.
//
// Line reading accepts every line end programs arrive with: CR LF, LF and a lone CR end
// a line (the line-end bytes stay in the buffer as they were), and a line that ends with
// Ctrl-Z (code 26) gets "\r\n" in its place. A line longer than the buffer is cut and
// the rest comes with the next call; nothing is ever written past the buffer's size.
//
// Files are opened in binary mode whatever the mode text says; mode texts are checked
// (r, w or a, then at most one each of +, b, t) and anything else fails the open. No
// open ever waits (a FIFO would hold it until another process opened its other end):
// commands that read or write a file open regular files only, and a serial port's
// character device, opened as a device, is unbuffered, so each write reaches it at
// once and a read takes no more than it asks for.

#include <cstdio>
#include <memory>

#include "platform/classlib/VObject.h"
#include "platform/classlib/VPathString.h"
#include "platform/classlib/VString.h"

class NumoFile : public VObject {
public:
    static const VClass classInfo;
    // The buffer size the system's line readers use: lines of up to 511 characters.
    static constexpr int lineBufferSize = 512;
    static constexpr char ctrlZ = 26;

    NumoFile() = default;
    explicit NumoFile(const VString& text);
    ~NumoFile() override;
    NumoFile(const NumoFile&) = delete;
    NumoFile& operator=(const NumoFile&) = delete;
    const VClass* iam() const override { return &classInfo; }

    void setName(const char* path);  // closes first
    void setMode(const char* mode);  // closes first
    const char* name() const { return path_.gets(); }
    const char* mode() const { return mode_.gets(); }

    // Opens the path with the mode text; answers the stream (null on failure, when the
    // path is empty, when the mode text is not one of the accepted forms, or when the
    // path names no regular file and the mode would make none: errno is EINVAL then).
    std::FILE* open();
    // open() for a serial port: only a character device is opened, and nothing is
    // created or emptied (any other path fails, errno ENODEV for an existing file).
    std::FILE* openDevice();
    // Opens the path for reading only when it names a regular file, whatever the
    // mode text says; anything else (a FIFO, a device, a directory) is not opened,
    // and looking at it never waits for a writer. Program files are read this way:
    // a file replaced by a FIFO after the path scan must not block the engine.
    std::FILE* openRegular();
    void close();
    void setText(const char* text);  // closes; reads a copy of text from now on
    bool isOpen() const { return text_ != nullptr || stream_ != nullptr; }
    bool isText() const { return text_ != nullptr; }

    int size();
    int seek(int pos);
    int tell() const { return position_; }
    bool atEnd() const;

    // Text: next character as a signed 8-bit value, 0 at the end.
    // File: next byte 0-255, -1 at the end. Nothing open: -1.
    int getChar();
    // Puts the character last read back (one byte back); after a read that found the
    // end it does nothing. Answers ch.
    int ungetChar(int ch);
    int peekChar();

    // Reads one line into buf (size bytes, size >= 2): at most size - 1 characters and
    // a terminating zero. Answers the length of the text in buf.
    int readLine(char* buf, int size);
    int read(char* buf, int n);
    int write(const char* buf, int n);
    // Hands buffered output to the system: 0, or EOF when it could not be stored.
    int flush();

    // Writes the file class's fault line to the debug output.
    static void reportFault();

private:
    int rawGet();     // next byte 0-255 or -1, advancing the position
    void rawUnget();  // one byte back
    void syncPosition();
    std::FILE* adopt(std::FILE* f);  // the opened stream becomes this file's
    std::FILE* openStream(bool device);

    int position_ = 0;
    int size_ = 0;
    VString mode_{"rb"};
    VPathString path_;
    std::FILE* stream_ = nullptr;
    std::unique_ptr<VString> text_;
    int textPosition_ = 0;
    bool lastReadAtEnd_ = false;
};
