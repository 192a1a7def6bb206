// numo - the IDE: one main view on the GUI thread until its frame closes.
#include <QApplication>
#include <clocale>

#include "ide/QalixView.h"
#include "platform/views/VNotifier.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Number text is made and read in the C locale, whatever the desktop's.
    std::setlocale(LC_NUMERIC, "C");
    numora::QalixView view;
    view.show();
    // The main loop marks itself running, which lets the deferred start-up go.
    return numora::VNotifier::run();
}
