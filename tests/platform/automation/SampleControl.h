#pragma once
// SampleControl - a small control for the automation layer's tests: a method
// of each shape the dispatcher meets (variant and typed parameters, a typed
// and a void result, one that raises), a property that refuses writes in
// user mode, a read-only one, and two events. Its table also names a member
// the class lacks, which the type description must show as missing.

#include "platform/automation/AutomationControl.h"

class SampleControl : public numora::AutomationControl {
    Q_OBJECT
    Q_PROPERTY(bool Guarded READ guarded WRITE setGuarded)
    Q_PROPERTY(int Count READ count WRITE setCount)
    Q_PROPERTY(QString Label READ label)

public:
    static const numora::DispatchTable& table();
    const numora::DispatchTable& dispatchTable() const override { return table(); }

    bool guarded() const { return guarded_; }
    void setGuarded(bool on);
    int count() const { return count_; }
    void setCount(int n);
    QString label() const { return QStringLiteral("sample"); }

    Q_INVOKABLE QVariant Echo(const QVariant& Value);
    Q_INVOKABLE int Add(int Left, int Right);
    Q_INVOKABLE QVariant Fail(const QVariant& Code);
    Q_INVOKABLE void Fire(const QVariant& Text);

    int fired = 0;

signals:
    void Said(const QVariant& Text, const QVariant& Length);
    void Counted(int Number);

private:
    bool guarded_ = false;
    int count_ = 0;
};
