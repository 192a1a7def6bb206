// waveform - the waveform editor: one main window on the GUI thread until it closes.
#include <QApplication>
#include <clocale>

#include "waveform/views/WaveProgram.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Number text is made and read in the C locale, whatever the desktop's.
    std::setlocale(LC_NUMERIC, "C");
    return WaveProgram::run();
}
