/*
 * Makes the document and its main window, shows the window and runs the main loop until it ends,
 * answering the loop's status, or 1 when the window's startup flag is false.
 */
#include "waveform/views/WaveProgram.h"

#include <QApplication>
#include <QFontMetrics>

#include "platform/views/VNotifier.h"
#include "waveform/WaveModel.h"
#include "waveform/views/WaveAppView.h"

int WaveProgram::run() {
    WaveModel model;
    const int characterHeight = QFontMetrics(QApplication::font()).height();
    int status = 1;
    {
        // The inner block ends the window before the document it uses.
        WaveAppView view(model, characterHeight);
        if (view.startupFlag()) {
            view.showStartup();
            status = numora::VNotifier::run();
        }
    }
    return status;
}
