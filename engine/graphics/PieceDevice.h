#pragma once
// PieceDevice - a write-only stream that hands what a Qt writer (the PDF writer behind
// print) writes to a file replacement's pieces. Qt's writers do not look at the result of
// their writes, so a file cut off on a full disk would look finished; this device keeps
// the first failure, and the replacement takes the file only when nothing failed. Writes
// are gathered into pieces of a fair size, so a writer's many small writes cost few calls.

#include <QIODevice>
#include <string>

#include "platform/system/FileAccess.h"

class PieceDevice : public QIODevice {
public:
    // put must outlive the device.
    explicit PieceDevice(const numora::FilePiece& put);

    // Hands on what is still gathered; answers whether everything written reached put.
    bool finish();
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool handOn();

    const numora::FilePiece& put_;
    std::string gathered_;
    bool failed_ = false;
};
