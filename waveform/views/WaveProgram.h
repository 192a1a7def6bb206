#pragma once
// WaveProgram - the waveform editor's run: the document, the main window on it, the
// window's first showing and the main loop until the window closes; then the window and
// the document (which closes the engine) go, in that order. A program whose engine cannot
// be started says so and ends with a non-zero status.

class WaveProgram {
public:
    // Call with the application made; answers the exit status.
    static int run();
};
