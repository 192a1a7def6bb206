#pragma once
// RecordingContext - a drawing context that writes down every call it gets as
// one line of text ("polyline 82,-4878 5000,0"), so tests compare what was
// drawn with a list of expected lines. Object indices are handed out as a
// device context does, lowest free first.

#include <string>
#include <vector>

#include "platform/gdi/DrawContext.h"
#include "platform/gdi/GdiObjectTable.h"

class RecordingContext : public numora::DrawContext {
public:
    std::vector<std::string> calls;

    void setMapMode(int mode) override { log("mapmode " + std::to_string(mode)); }
    void setWindowOrg(int x, int y) override { log("windoworg " + pair(x, y)); }
    void setWindowExt(int x, int y) override { log("windowext " + pair(x, y)); }
    void setViewportOrg(int x, int y) override { log("viewportorg " + pair(x, y)); }
    void setViewportExt(int x, int y) override { log("viewportext " + pair(x, y)); }
    int createPen(uint32_t color, int width) override {
        const int i = objects_.add(numora::GdiObjectTable::pen, color, width);
        log("pen " + std::to_string(i) + " " + hex(color) + " " + std::to_string(width));
        return i;
    }
    int createBrush(uint32_t color) override {
        const int i = objects_.add(numora::GdiObjectTable::brush, color, 0);
        log("brush " + std::to_string(i) + " " + hex(color));
        return i;
    }
    void selectObject(int index) override {
        if (objects_.select(index)) log("select " + std::to_string(index));
    }
    void deleteObject(int index) override {
        if (objects_.remove(index)) log("delete " + std::to_string(index));
    }
    void polyline(const numora::GdiPoint* p, int n) override { log("polyline" + points(p, n)); }
    bool polygon(const numora::GdiPoint* p, int n) override {
        log("polygon" + points(p, n));
        return true;
    }

    // The calls whose text begins with the word.
    std::vector<std::string> only(const std::string& word) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, word.size(), word) == 0) out.push_back(c);
        return out;
    }

private:
    void log(std::string s) { calls.push_back(std::move(s)); }
    static std::string pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    static std::string hex(uint32_t c) {
        char b[16];
        std::snprintf(b, sizeof b, "%06x", c);
        return b;
    }
    static std::string points(const numora::GdiPoint* p, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += " " + pair(p[i].x, p[i].y);
        return s;
    }
    numora::GdiObjectTable objects_;
};
