#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

namespace vt::test {

// Keeps every message written with the Qt message functions while it lives (from any thread).
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture();
    ~LogCapture();

    QList<Line> lines() const;
    // Lines of that type whose text contains the fragment.
    int count(QtMsgType type, const QString& fragment) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Line> m_lines;
};

} // namespace vt::test
