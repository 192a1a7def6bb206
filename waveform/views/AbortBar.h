#pragma once
// AbortBar - the small window that shows the progress of a long operation as a percentage
// with a Cancel button. While it is shown it holds the mouse, so clicks elsewhere do not
// reach the program; a press on the Cancel button's area cancels, any other is ignored.

#include <QWidget>
#include <string>

class QLabel;
class QPushButton;

class AbortBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 270, height = 65;

    // Placed in the middle of area (in parent's coordinates), titled, shown at once.
    AbortBar(const QRect& area, QWidget* parent, const QString& title);
    ~AbortBar() override;

    // "n %", then one round of pending events, so a click on Cancel is seen meanwhile.
    void setPercent(int n);
    void setText(const std::string& text);
    std::string text() const;
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelled();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* done_;
    QLabel* percent_;
    QPushButton* cancel_;
};
