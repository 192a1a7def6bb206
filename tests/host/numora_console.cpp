// numora_console: a console host for tests and benchmarks. It runs program
// text (-e TEXT) or a .m file through the engine's exported functions, one
// top-level line per evaluation, prints what the engine shows, and on an error
// prints the engine's error text and exits non-zero.
//
// A file is read line by line as the engine asks for lines, never whole: a
// line longer than the engine's 511 characters is handed over cut (the engine
// refuses it) and nothing more is read, so endless input such as /dev/zero
// ends in an error. A file that cannot be read (a directory too) is an error.
//
// Values arrive as value records and are shown in a plain form: the name line
// "x =" and one line per row. With --engine-print the engine formats values
// itself and sends text. Help's text comes through the help-text callback and
// is shown as any other text.
//
// The console takes the diary command (the diary callback), as a host that
// shows values in its own form must: while the diary is on, everything it
// shows on standard output is appended to the diary file too, with the
// engine's CR LF line ends.
#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "numeng1.h"

namespace {

constexpr int lineChars = 511;

// Program text from a file, or from a text when no file is set. CR LF, LF and a
// lone CR end a line; a line end at the very end adds no empty line.
struct Source {
    std::FILE* file = nullptr;
    std::string text;
    size_t at = 0;
    int linesRead = 0;
    bool stopped = false;  // after an over-long line: nothing more is read

    int get() {
        if (file != nullptr) return std::getc(file);
        return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF;
    }
    int peek() {
        if (file == nullptr) return at < text.size() ? static_cast<unsigned char>(text[at]) : EOF;
        int c = std::getc(file);
        if (c != EOF) std::ungetc(c, file);
        return c;
    }
    bool atEnd() { return stopped || peek() == EOF; }
    bool readFailed() const { return file != nullptr && std::ferror(file) != 0; }
};

int sourceLine(char* buf, void* ctx) {
    auto* s = static_cast<Source*>(ctx);
    if (buf == nullptr) return s->linesRead + 1;
    if (s->atEnd()) return 0;
    // The buffer holds 511 characters; one more without a line end makes the
    // line too long, and the engine's error ends the run.
    int n = 0;
    for (int c; (c = s->get()) != EOF;) {
        if (c == '\n') break;
        if (c == '\r') {
            if (s->peek() == '\n') s->get();
            break;
        }
        if (n == lineChars) {
            s->stopped = true;
            ++n;
            break;
        }
        buf[n++] = char(c);
    }
    buf[n <= lineChars ? n : lineChars] = 0;
    ++s->linesRead;
    // A result below 1 ends the text, so an empty line goes over as one blank.
    if (n == 0) {
        buf[0] = ' ';
        buf[1] = 0;
        return 1;
    }
    return n;
}

// The diary: off at first, "numora.dry" until the command names another file.
struct Diary {
    std::FILE* file = nullptr;
    std::string name = "numora.dry";

    bool on() const { return file != nullptr; }
    void open() {
        if (file != nullptr) return;
        file = std::fopen(name.c_str(), "ab");
        if (file == nullptr) std::fprintf(stderr, "numora_console: cannot open diary file %s\n", name.c_str());
    }
    void close() {
        if (file != nullptr) std::fclose(file);
        file = nullptr;
    }
    // The command's word: none toggles, "on" and "off" in any case, else the file's name.
    void command(const char* text) {
        const std::string word = text != nullptr ? text : "";
        if (word.empty()) {
            if (on())
                close();
            else
                open();
        } else if (strcasecmp(word.c_str(), "on") == 0) {
            open();
        } else if (strcasecmp(word.c_str(), "off") == 0) {
            close();
        } else {
            close();
            name = word;
            open();
        }
    }
    void write(const std::string& shown) {
        if (file == nullptr) return;
        for (char c : shown) {
            if (c == '\n') std::fputc('\r', file);
            std::fputc(c, file);
        }
        std::fflush(file);
    }
};

Diary diary;

// Text on standard output, and in the diary while it is on. Engine texts end in
// CR LF; the console shows LF.
void show(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text)
        if (c != '\r') shown += c;
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fflush(stdout);
    diary.write(shown);
}

// A code that no character can be (NaN, infinities, out of range) shows as a blank.
char characterOf(double code) {
    if (!(code > -129.0 && code < 256.0)) return ' ';
    return char(int(code) & 0xFF);
}

// A number as %.15g writes it, the non-finite ones as the engine writes them.
std::string numberText(double x, bool withSign) {
    if (std::isnan(x)) return withSign ? "+NaN" : "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : withSign ? "+Inf" : "Inf";
    char text[32];
    std::snprintf(text, sizeof text, withSign ? "%+.15g" : "%.15g", x);
    return text;
}

std::string recordText(const QalixValueRecord* rec) {
    std::string out;
    if (rec->name[0] != 0) out += std::string(rec->name, strnlen(rec->name, sizeof rec->name)) + " =\n";
    const double* d = rec->data;
    switch (rec->type) {
    case QalixTypeReal:
    case QalixTypeComplex:
        for (int r = 0; r < rec->rows; ++r) {
            out += ' ';
            for (int c = 0; c < rec->cols; ++c) {
                size_t k = size_t(c) * size_t(rec->rows) + size_t(r);
                out += ' ';
                if (rec->type == QalixTypeReal) {
                    out += numberText(d[k], false);
                } else {
                    out += numberText(d[2 * k], false);
                    out += numberText(d[2 * k + 1], true);
                    out += 'i';
                }
            }
            out += '\n';
        }
        break;
    case QalixTypeString:
        for (int r = 0; r < rec->rows; ++r) {
            out += "  ";
            for (int c = 0; c < rec->cols; ++c) out += characterOf(d[size_t(c) * size_t(rec->rows) + size_t(r)]);
            out += '\n';
        }
        break;
    case QalixTypeEmpty:
        out += "  []\n";
        break;
    default:
        out += "  undefined\n";
        break;
    }
    return out;
}

int print(int, QalixValueRecord* rec, const char* text, void*) {
    if (rec != nullptr)
        show(recordText(rec));
    else if (text != nullptr)
        show(text);
    return 0;
}

void helpText(const char* text, void*) {
    if (text != nullptr) show(text);
}

void diaryCommand(const char* text, void*) { diary.command(text); }

int usage() {
    std::fprintf(stderr, "usage: numora_console [--engine-print] (-e TEXT | FILE)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool enginePrint = false;
    Source source;
    std::string fileName;
    bool haveText = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--engine-print") {
            enginePrint = true;
        } else if (a == "-e" && i + 1 < argc) {
            if (source.file != nullptr) std::fclose(source.file);
            source.file = nullptr;
            source.text = argv[++i];
            haveText = true;
        } else if (!haveText) {
            source.file = std::fopen(a.c_str(), "rb");
            if (source.file == nullptr) {
                std::fprintf(stderr, "numora_console: cannot open %s\n", a.c_str());
                return 2;
            }
            struct stat st;
            if (fstat(fileno(source.file), &st) != 0 || S_ISDIR(st.st_mode)) {
                std::fprintf(stderr, "numora_console: %s is a directory, not a program file\n", a.c_str());
                std::fclose(source.file);
                return 1;
            }
            fileName = a;
            haveText = true;
        } else {
            return usage();
        }
    }
    if (!haveText) return usage();

    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    if (engine == nullptr) return 3;
    int dummy = 1;
    QalixSetCallBack(engine, QalixSourceLine, &source, reinterpret_cast<void*>(&sourceLine));
    QalixSetCallBack(engine, QalixPrint, &dummy, reinterpret_cast<void*>(&print));
    QalixSetCallBack(engine, QalixText, &dummy, reinterpret_cast<void*>(&helpText));
    QalixSetCallBack(engine, QalixDiary, &dummy, reinterpret_cast<void*>(&diaryCommand));
    if (enginePrint) QalixSetOption(engine, 5, reinterpret_cast<intptr_t>("EnginePrint"), "1");

    int status = 0;
    while (!source.atEnd()) {
        QalixValueRecord rec;
        int result = 0;
        int code = QalixEvaluate(engine, &rec, &result);
        if (code == 4096) break;  // exit or quit
        if (code != 0) {
            char buf[QALIX_ERROR_TEXT_BYTES];
            // The engine also prints the trace through the print callback.
            QalixGetError(engine, buf);
            std::fflush(stdout);
            for (const char* p = buf; *p != 0; ++p)
                if (*p != '\r') std::fputc(*p, stderr);
            status = 1;
            break;
        }
    }
    CloseQalix(engine);
    diary.close();
    if (status == 0 && source.readFailed()) {
        std::fprintf(stderr, "numora_console: cannot read %s\n", fileName.c_str());
        status = 1;
    }
    if (source.file != nullptr) std::fclose(source.file);
    return status;
}
