#pragma once
// GraphicObj - the base of the drawing tools that the Draw commands make: the application
// keeps the current tool, and the active editing window starts it and feeds it its mouse
// events (device points of its client area). Each event answers whether the tool used it;
// the base uses none.

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>

class LinePort;
class Waveform;
class WaveEditView;

class GraphicObj : public QObject {
    Q_OBJECT

public:
    explicit GraphicObj(QObject* parent = nullptr) : QObject(parent) {}

    // Binds the tool to a view, its waveform and its second port, with the pen it draws
    // with (mode 13 copy, style 0 solid).
    virtual void start(WaveEditView* view, Waveform* waveform, LinePort* port, QColor background, QColor trace,
                       int mode, int style);
    virtual bool buttonDown(QPoint) { return false; }
    virtual bool mouseMove(QPoint, Qt::MouseButtons) { return false; }
    virtual bool buttonUp(QPoint) { return false; }
    virtual bool rightButtonUp(QPoint) { return false; }
    // The view repainted from scratch: figures the tool drew on it are gone.
    virtual void forgetFigures(WaveEditView*) {}
    // A figure still being drawn that changed the waveform ends its undo step now.
    virtual void finishFigure() {}

    WaveEditView* view() const;

protected:
    QPointer<WaveEditView> view_;
    Waveform* waveform_ = nullptr;
    LinePort* port_ = nullptr;
    QColor background_;
    QColor colour_;
    int mode_ = 13;
    int style_ = 0;
};
