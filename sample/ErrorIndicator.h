#pragma once
// ErrorIndicator - the round light of the main form: a circle filled and
// bordered in its colour, green while the last run went well, red after an
// error.

#include <QColor>
#include <QWidget>

namespace sample {

class ErrorIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ErrorIndicator(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor color_{0, 255, 0};
};

}  // namespace sample
