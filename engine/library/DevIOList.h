// DevIOList - the engine's numbered devices: files, serial ports, instruments and WAVE
// sound files, and the formatted input and output built on them.
//
// Twelve built-ins reach one handler (DeviceBuiltins.cpp), which collects the call's
// arguments, runs one operation of this list and pushes the results the operation
// left. Each open device is a SingleDevIO under its handle, the lowest free index from
// 3 up. One list belongs to each engine and lives as long as it; it owns the engine's
// instrument library connection and its sound player, so engines in one process never
// share device state.
//
// Every number that becomes a handle, size, count or offset goes through the engine's
// checked conversion; failures set engine error codes or a device's status, never
// anything that escapes the call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/VObject.h"

class QalixProgram;
class SymbolEntry;
class SingleDevIO;
class VisaLibrary;
class SoundPlayer;
class DoubleArray;

class DevIOList {
public:
    // One call of an operation: its arguments (first to last), the result slots (null: an
    // undefined result) and the number of results it produced.
    struct Call {
        std::vector<SymbolEntry*> args;
        std::vector<SymbolEntry*> results;
        int produced = 0;
    };

    // The largest element count a fixed size may ask for beyond what the device holds.
    static constexpr int64_t readLimit = int64_t(1) << 24;

    explicit DevIOList(QalixProgram* engine);
    ~DevIOList();
    DevIOList(const DevIOList&) = delete;
    DevIOList& operator=(const DevIOList&) = delete;

    void open(Call& c);
    void close(Call& c);
    void read(Call& c);
    void write(Call& c);
    void info(Call& c);
    void gets(Call& c);
    void seek(Call& c);
    // mode 0 a device, 1 a string.
    void printFormatted(Call& c, int mode);
    void scanFormatted(Call& c, int mode);
    void playSound(Call& c);
    void readWave(Call& c);
    void writeWave(Call& c);

    // The device under a handle, null when none.
    SingleDevIO* device(double handle) const;
    int addDevice(std::unique_ptr<SingleDevIO> device);
    // Handles of the devices of one kind, in handle order.
    std::vector<int> handlesOfKind(int kind) const;
    bool visaAvailable() const { return visaAvailable_; }
    VisaLibrary* visa() const { return visa_.get(); }
    SoundPlayer* soundPlayer() const { return player_.get(); }
    // The code of the WAVE reader's or writer's last failure, 0 when none so far.
    int waveError() const { return waveError_; }

    // Arguments as plain data: the characters of a row (each element truncated to a
    // character code, at most limit - 1, stopping at a zero) and the first elements row
    // by row. Anything but a value gives "" and no numbers.
    static std::string toText(const SymbolEntry* cell, size_t limit, int row = 0);
    static std::vector<double> toNumbers(const SymbolEntry* cell, size_t limit);

private:
    // Result slot k becomes a new number, string or array (array null: the slot stays).
    void setNumber(Call& c, size_t k, double x);
    void setText(Call& c, size_t k, const std::string& text);
    void setArray(Call& c, size_t k, DoubleArray* array, bool string);
    // The device the first argument names, of one of the kinds (0: any); null with error 2.
    SingleDevIO* argumentDevice(Call& c, int kindA, int kindB = 0);
    SingleDevIO* transferDevice(Call& c);
    bool emit(SingleDevIO* dev, const std::string& text);

    QalixProgram* engine_;
    std::vector<std::unique_ptr<SingleDevIO>> devices_;
    bool visaAvailable_ = false;
    std::unique_ptr<VisaLibrary> visa_;
    std::unique_ptr<SoundPlayer> player_;
    int waveError_ = 0;
};
