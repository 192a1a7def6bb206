#pragma once
// GraphForm - the sample's second form, "Numora Graphic window in another
// form": a cyan window beside the main form that holds one graph control, so
// the engine draws into a window of another top-level form as well.

#include <QWidget>

namespace sample {

class GraphForm : public QWidget {
    Q_OBJECT

public:
    explicit GraphForm(QWidget* parent = nullptr);
};

}  // namespace sample
