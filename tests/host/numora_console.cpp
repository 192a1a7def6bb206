// numora_console: a console host for tests and benchmarks. It runs program
// text (-e TEXT) or a .m file through the engine's exported functions, one
// top-level line per evaluation, prints what the engine shows, and on an error
// prints the engine's error text and exits non-zero.
//
// Values arrive as value records and are shown in a plain form: the name line
// "x =" and one line per row. With --engine-print the engine formats values
// itself and sends text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numeng1.h"

namespace {

struct Source {
    std::vector<std::string> lines;
    size_t next = 0;
};

int sourceLine(char* buf, void* ctx) {
    auto* s = static_cast<Source*>(ctx);
    if (buf == nullptr) return int(s->next + 1);
    if (s->next >= s->lines.size()) return 0;
    const std::string& line = s->lines[s->next++];
    // A result below 1 ends the text, so an empty line goes over as one blank.
    if (line.empty()) {
        std::memcpy(buf, " ", 2);
        return 1;
    }
    // The buffer holds 511 characters; a longer line is reported by its true length.
    size_t n = line.size() < 511 ? line.size() : 511;
    std::memcpy(buf, line.data(), n);
    buf[n] = 0;
    return int(line.size());
}

void printRecord(const QalixValueRecord* rec) {
    if (rec->name[0] != 0) std::printf("%s =\n", rec->name);
    const double* d = rec->data;
    switch (rec->type) {
    case QalixTypeReal:
    case QalixTypeComplex:
        for (int r = 0; r < rec->rows; ++r) {
            std::printf(" ");
            for (int c = 0; c < rec->cols; ++c) {
                size_t k = size_t(c) * size_t(rec->rows) + size_t(r);
                if (rec->type == QalixTypeReal)
                    std::printf(" %.15g", d[k]);
                else
                    std::printf(" %.15g%+.15gi", d[2 * k], d[2 * k + 1]);
            }
            std::printf("\n");
        }
        break;
    case QalixTypeString:
        for (int r = 0; r < rec->rows; ++r) {
            std::printf("  ");
            for (int c = 0; c < rec->cols; ++c) std::putchar(int(d[size_t(c) * size_t(rec->rows) + size_t(r)]) & 0xFF);
            std::printf("\n");
        }
        break;
    case QalixTypeEmpty: std::printf("  []\n"); break;
    default: std::printf("  undefined\n"); break;
    }
}

int print(int, QalixValueRecord* rec, const char* text, void*) {
    if (rec != nullptr) {
        printRecord(rec);
    } else if (text != nullptr) {
        // Engine texts end in CR LF; the console shows LF.
        for (const char* p = text; *p != 0; ++p)
            if (*p != '\r') std::putchar(*p);
    }
    std::fflush(stdout);
    return 0;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

int usage() {
    std::fprintf(stderr, "usage: numora_console [--engine-print] (-e TEXT | FILE)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool enginePrint = false;
    std::string text;
    bool haveText = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--engine-print") {
            enginePrint = true;
        } else if (a == "-e" && i + 1 < argc) {
            text = argv[++i];
            haveText = true;
        } else if (!haveText) {
            std::ifstream in(a, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "numora_console: cannot open %s\n", a.c_str());
                return 2;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            text = ss.str();
            haveText = true;
        } else {
            return usage();
        }
    }
    if (!haveText) return usage();

    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    if (engine == nullptr) return 3;
    Source source;
    source.lines = splitLines(text);
    int dummy = 1;
    QalixSetCallBack(engine, QalixSourceLine, &source, reinterpret_cast<void*>(&sourceLine));
    QalixSetCallBack(engine, QalixPrint, &dummy, reinterpret_cast<void*>(&print));
    if (enginePrint) QalixSetOption(engine, 5, reinterpret_cast<intptr_t>("EnginePrint"), "1");

    int status = 0;
    while (source.next < source.lines.size()) {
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
    return status;
}
