// numorax1 - the sample container: a program that drives the engine control
// and three graph controls, all created by their ProgIDs from the user's
// registry of controls (build/bin/numoreg registers build/controls/numox.so
// and numoxg.so). A control that is not registered is named in a message box
// at the start, and the commands that need it stay disabled.
#include <QApplication>
#include <QMessageBox>
#include <clocale>

#include "sample/NumoraX1Form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    sample::NumoraX1Form form;
    QObject::connect(&form, &sample::NumoraX1Form::ended, &app, &QApplication::quit, Qt::QueuedConnection);
    form.show();
    if (!form.setupErrors().isEmpty())
        QMessageBox::warning(&form, QStringLiteral("numorax1"),
                             form.setupErrors().join('\n') +
                                 QStringLiteral("\n\nRegister the control libraries with numoreg (see the README)."));
    return app.exec();
}
