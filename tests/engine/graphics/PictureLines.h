#pragma once
// PictureLines - what a graph window's picture drew, read back by playing its metafile
// into a recording context: the polylines by pen colour (as recorded, bbggrr), each a
// list of points in the picture's logical units, and how many points fell outside the
// picture. Also the window the engine's current graph slot draws into.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RecordingContext.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/support/EngineHost.h"
#include "platform/gdi/WmfPlayer.h"

struct PictureLines {
    using Line = std::vector<std::pair<long, long>>;
    std::map<std::string, std::vector<Line>> lines;
    int outside = 0;

    int lineCount(const std::string& color) const {
        const auto it = lines.find(color);
        return it == lines.end() ? 0 : static_cast<int>(it->second.size());
    }
    int pointCount(const std::string& color) const {
        int n = 0;
        const auto it = lines.find(color);
        if (it != lines.end())
            for (const Line& line : it->second) n += static_cast<int>(line.size());
        return n;
    }
};

inline PictureLines readPicture(const std::vector<uint8_t>& bytes) {
    RecordingContext rc;
    PictureLines p;
    EXPECT_TRUE(numora::WmfPlayer::play(bytes, rc));
    std::map<std::string, std::string> pens;
    std::string color;
    int extX = 0, extY = 0;
    for (const std::string& c : rc.calls) {
        std::istringstream in(c);
        std::string word;
        in >> word;
        if (word == "pen") {
            std::string index, hex;
            in >> index >> hex;
            pens[index] = hex;
        } else if (word == "brush") {
            // Brushes share the object indices with pens.
            std::string index;
            in >> index;
            pens.erase(index);
        } else if (word == "select") {
            std::string index;
            in >> index;
            if (pens.count(index)) color = pens[index];
        } else if (word == "windowext") {
            char comma = 0;
            in >> extX >> comma >> extY;
        } else if (word == "polyline") {
            auto& line = p.lines[color].emplace_back();
            std::string point;
            while (in >> point) {
                const long x = std::strtol(point.c_str(), nullptr, 10);
                const long y = std::strtol(point.c_str() + point.find(',') + 1, nullptr, 10);
                line.emplace_back(x, y);
                if (std::labs(x) > std::abs(extX) + 1 || std::labs(y) > std::abs(extY) + 1) ++p.outside;
            }
        }
    }
    return p;
}

// The window of the engine's current graph slot.
inline int32_t windowOf(EngineHost& h) {
    const GraphCommands* c = GraphicsModule::commandsOf(h.engine());
    return c->slot(c->currentSlot()).window;
}

inline PictureLines readPicture(const numora::WmfPicture& picture) { return readPicture(picture.bytes()); }
