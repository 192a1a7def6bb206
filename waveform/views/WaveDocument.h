#pragma once
// WaveDocument - the waveform editor's document commands: the File menu (a new document,
// Open, Save and Save As of .wfm files, Load of other files into the engine, a command
// text run as typed), the Waveforms menu's Create, Delete Waveform and View (the
// document's waveforms made, dropped and fetched from the engine), the Library menu, and
// the document's equations evaluated again after Open or when the engine recomputes a
// variable a window shows.
//
// It works on the document's windows (WaveWindows), ends and enters the editing modes
// through WaveDrawing, evaluates transform pairs through WaveTransforms, and runs engine
// texts as commands the user gave through the narrow interface WaveCommandSite. It knows
// nothing of the main window: its boxes and dialogs belong to the window it is handed,
// and the window's title follows the document's file through a signal.

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;
class StatusView;
class WaveCommandSite;
class WaveDrawing;
class WaveModel;
class WaveTransforms;
class WaveWindows;
class WaveZoomView;
class Waveform;

class WaveDocument : public QObject {
    Q_OBJECT

public:
    // Boxes and dialogs belong to window; productName is the boxes' caption and the
    // title's first part.
    WaveDocument(WaveModel& model, WaveWindows& windows, WaveDrawing& drawing, WaveTransforms& transforms,
                 WaveCommandSite& site, QWidget* window, const char* productName);

    // The bottom windows that forget the active waveform with the document.
    void setBottomViews(WaveZoomView* zoom, StatusView* status);

    // The names the engine holds as real rows of two or more samples that may name a
    // waveform (Waveforms > View...).
    std::vector<std::string> engineRowVectors();
    // The windows of the names (separated by ',') evaluate their equations again, each as
    // what it is: a time waveform its equation, a transform window its pair from its time
    // waveform or from the other pair. The unsourced waveforms (transform windows opened
    // without their time waveform) are left as they are. What fails keeps its samples and
    // is named in one message.
    void refreshNamedViews(const std::string& names, const std::vector<const Waveform*>& unsourced = {});

public slots:
    // File.
    bool newDocument();
    bool openDocument();
    bool saveDocument();
    bool saveDocumentAs();
    bool loadFile();
    bool commandText();
    // Waveforms.
    bool askNewWaveform();
    bool deleteWaveform();
    bool viewVariable();
    // Library.
    bool librarySelect();
    bool libraryAdd();
    bool libraryDelete();
    // The engine recomputed the variable of that name: the window that shows it reads
    // its waveform back.
    void onEngineVariableChanged(const std::string& name);

signals:
    // The main window's title: the product's name, and the document's file after it.
    void titleChanged(const QString& title);

private:
    void setTitle(const std::string& path);
    bool writeDocument(const std::string& path);
    // The zoom window and the status window's readouts forget the active waveform.
    void forgetActiveWaveform();
    // The library entry the user picks from the list (nothing after a refusal or Cancel).
    std::optional<int> chooseLibraryEntry();

    WaveModel& model_;
    WaveWindows& windows_;
    WaveDrawing& drawing_;
    WaveTransforms& transforms_;
    WaveCommandSite& site_;
    QPointer<QWidget> window_;
    const char* productName_;
    QPointer<WaveZoomView> zoomView_;
    QPointer<StatusView> statusView_;
    // Recomputed variables are not read back while the named windows evaluate again.
    bool refreshSuppressed_ = false;
};
