#pragma once
// DialogUnits - places a dialog's controls where its layout puts them in dialog units (a
// quarter of the font's average character width across, an eighth of its height down),
// as the dialog layouts of the Parts give them. The average width says little about a
// given text, so the horizontal unit grows, for the whole dialog alike, until every
// label and button shows its text whole at the dialog's font: no label is cut and the
// proportions of the layout stay. A dialog whose texts change (a catalogue's labels)
// fits them again.

#include <QPointer>
#include <QWidget>

#include <vector>

class DialogUnits {
public:
    explicit DialogUnits(QWidget* dialog);

    // The dialog's own size, and a control's place and size, in dialog units.
    void setSize(int width, int height);
    void place(QWidget* w, int x, int y, int width, int height);
    // Lays everything out again with the horizontal unit the texts need (at most three
    // times the font's own, so a runaway text cannot make the dialog leave the screen).
    void fit();

private:
    struct Placement {
        QPointer<QWidget> widget;
        int x, y, width, height;
    };
    void apply();

    QWidget* dialog_;
    double baseX_, unitX_, unitY_;
    int width_ = 0, height_ = 0;
    std::vector<Placement> placed_;
};
