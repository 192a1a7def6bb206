#pragma once
// ValueDisplay - a readout of the status window: a prefix, a number scaled to the
// engineering unit that suits it (NumberFormats), a tab and the unit. Changing the prefix
// or the unit shows the stored value again.

#include <QLabel>
#include <string>

class ValueDisplay : public QLabel {
    Q_OBJECT

public:
    static constexpr std::size_t maxChars = 10;

    explicit ValueDisplay(QWidget* parent = nullptr);

    void setPrefix(const std::string& text);
    void setUnit(const std::string& text);
    // A value may lie beyond the doubles (a difference of two values far apart).
    void showValue(long double value);
    double value() const { return static_cast<double>(value_); }
    // The readout as written, tab included.
    const std::string& readout() const { return text_; }
    // The width in pixels of the longest text the readout can show with its prefix and
    // unit at its font (the widest number, any unit the scaling may choose).
    virtual int longestWidth() const;

protected:
    void setReadout(const std::string& text);
    virtual void refresh() { showValue(value_); }

    std::string prefix_;
    std::string unit_;
    long double value_ = 0.0;
    std::string text_;
};
