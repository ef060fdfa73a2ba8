// RecordingHandler: an event handler that keeps every report it receives, for the widget and
// interface tests.
#pragma once

#include <vector>

#include "gui/cEventHandler.h"

// Stores the arguments of each HandleEvent call as one entry in order of arrival, so that a test
// can compare the whole sequence or count one code.
struct EventReport {
    cInterfaceObject* sender;
    int code;
    int ownerId;
    float x;
    float y;
    int value;
};

class RecordingHandler : public cEventHandler {
public:
    void HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) override {
        reports.push_back({sender, code, ownerId, x, y, value});
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const EventReport& report : reports) {
            codes.push_back(report.code);
        }
        return codes;
    }
    int Count(int code) const {
        int n = 0;
        for (const EventReport& report : reports) {
            n += report.code == code ? 1 : 0;
        }
        return n;
    }
    // Grows until a test clears it; sender is a bare pointer, usable only while that widget lives.
    std::vector<EventReport> reports;
};
