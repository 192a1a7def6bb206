#pragma once
// VarWindowClicks - what a user does to the Variables window's list of
// names, for the tests that drive the window: read the list, choose a name,
// click a name where the list shows it.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QString>
#include <QTest>

#include <string>
#include <vector>

#include "ide/VarWindow.h"

namespace idetest {

// The Variables window's names, in list order.
inline std::vector<std::string> listedNames(numora::VarWindow* w) {
    std::vector<std::string> out;
    for (int k = 0; k < w->namesList()->count(); ++k) out.push_back(w->namesList()->item(k)->text().toStdString());
    return out;
}

// Chooses name in the list as a click would; a click on the chosen name
// shows it again, as a double click does.
inline void chooseName(numora::VarWindow* w, const char* name) {
    const auto found = w->namesList()->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    if (w->namesList()->currentItem() == found.front())
        w->showVariable(false);
    else
        w->namesList()->setCurrentItem(found.front());
}

// A click of the mouse on name where the list shows it now (scrolled into view).
inline void clickName(numora::VarWindow* w, const std::string& name) {
    const auto found = w->namesList()->findItems(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    const QRect at = w->namesList()->visualItemRect(found.front());
    ASSERT_TRUE(w->namesList()->viewport()->rect().contains(at.center())) << name;
    QTest::mouseClick(w->namesList()->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
}

}  // namespace idetest
