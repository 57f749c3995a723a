#pragma once

#include <QObject>
#include <QString>

// Finds a control the window owns by its name; the board's elements are only ever
// reached this way.
template <typename T> T *FindComponent(QObject *owner, const QString &name)
{
    return owner->findChild<T *>(name);
}
