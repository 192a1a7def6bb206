/*
 * A map from window id to Window stands in for the screen, and every call appends a text event to
 * events, so a test can check which service calls the driver made and in what order. A window is
 * live only while its id is in the map. The record flag gates clearing, beginning, ending,
 * abandoning and waiting, and adoptHostWindow is what sets it on a host window. createMdiChild
 * hands out ids from 100 upward unless mdiArea is false. endPicture keeps only the newest picture,
 * and beginPicture hands that picture back so a held window's new recording starts from it.
 */
#pragma once
// FakeGraphWindows - graph windows without a screen, for driver tests: each
// window has a recording screen context and keeps its pictures; the test says
// which windows are live, whether an MDI area exists, and what input comes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RecordingContext.h"
#include "engine/graphics/GraphWindowService.h"

class FakeGraphWindows : public GraphWindowService {
public:
    // One fake window: pictures holds at most one picture, set by endPicture and emptied by
    // clearWindow; clears, begins and abandoned count those calls.
    struct Window {
        bool record = true;
        bool host = false;
        std::vector<numora::WmfPicture> pictures;
        int abandoned = 0;
        RecordingContext screen;
        int clears = 0;
        int begins = 0;
    };
    // Tests may add entries directly, for example a host window whose record is still false.
    std::map<int32_t, Window> windows;
    bool mdiArea = true;
    // createMdiChild takes the next id from here, so the first child made is window 100.
    int32_t nextId = 100;
    std::vector<std::string> events;
    // When false, waitInput answers false as if the window closed; otherwise it copies input.
    bool inputComes = true;
    GraphInput input;

    bool isLiveWindow(int32_t w) override { return windows.count(w) != 0; }
    bool hasRecord(int32_t w) override { return windows.count(w) != 0 && windows[w].record; }
    void clearWindow(int32_t w) override {
        events.push_back("clear " + std::to_string(w));
        if (!hasRecord(w)) return;
        windows[w].pictures.clear();
        ++windows[w].clears;
    }
    bool adoptHostWindow(int32_t w) override {
        events.push_back("adopt " + std::to_string(w));
        if (!isLiveWindow(w)) return false;
        windows[w].record = true;
        windows[w].host = true;
        return true;
    }
    void clearDrag() override { events.push_back("cleardrag"); }
    // The event truncates each coordinate to an int. With no MDI area the answer is 0 and no
    // window is added; otherwise a default Window, with record true, is created.
    int32_t createMdiChild(double l, double t, double w, double h) override {
        events.push_back("mdichild " + std::to_string(int(l)) + " " + std::to_string(int(t)) + " " +
                         std::to_string(int(w)) + " " + std::to_string(int(h)));
        if (!mdiArea) return 0;
        const int32_t id = nextId++;
        windows[id];
        return id;
    }
    bool beginPicture(int32_t w, numora::WmfPicture* first) override {
        events.push_back("begin " + std::to_string(w));
        if (!hasRecord(w)) return false;
        ++windows[w].begins;
        *first = windows[w].pictures.empty() ? numora::WmfPicture() : windows[w].pictures.front();
        return true;
    }
    numora::DrawContext* screenContext(int32_t w) override { return &windows[w].screen; }
    void endPicture(int32_t w, numora::WmfPicture picture) override {
        events.push_back("end " + std::to_string(w));
        if (!hasRecord(w)) return;
        // assign(1, …) replaces any earlier picture instead of appending to it.
        windows[w].pictures.assign(1, std::move(picture));
    }
    void abandonPicture(int32_t w) override {
        events.push_back("abandon " + std::to_string(w));
        if (hasRecord(w)) ++windows[w].abandoned;
    }
    bool waitInput(int32_t w, GraphInput* in) override {
        events.push_back("wait " + std::to_string(w));
        if (!hasRecord(w) || !inputComes) return false;
        *in = input;
        return true;
    }
};
