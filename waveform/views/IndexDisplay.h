#pragma once
// IndexDisplay - a readout of the status window that shows an integer between a prefix
// and a suffix ("t(1024) = ").

#include "waveform/views/ValueDisplay.h"

class IndexDisplay : public ValueDisplay {
    Q_OBJECT

public:
    explicit IndexDisplay(QWidget* parent = nullptr);

    void setSuffix(const std::string& text);
    void showIndex(long index);
    long index() const { return index_; }
    int longestWidth() const override;

protected:
    void refresh() override { showIndex(index_); }

private:
    std::string suffix_;
    long index_ = 0;
};
