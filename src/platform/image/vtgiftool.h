#pragma once

#include "platform/image/gifinfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QThread;

// Decodes animations (GIF, animated WebP, or a still picture as one frame), at once or on a worker thread of its
// own. One tool per owner.
class VTGIFTool : public QObject
{
    Q_OBJECT

public:
    explicit VTGIFTool(QObject* parent = nullptr);
    // Waits for a decoding still running; its result is dropped.
    ~VTGIFTool() override;

    // Every frame of the file, or only its first with firstFrameOnly; the delay is the first frame's. An empty
    // record, with a log line, for a file that does not read as a picture.
    static GifInfo decodeGifInRealTime(const QString& path, bool firstFrameOnly = false);
    // The same on a worker thread; sigGifDecodeFinished follows on the tool's own thread, once per request and in
    // the order of the requests, so an owner that asks again ends with the record of its latest request.
    void getWorkThreadDecodeGif(const QString& path, bool firstFrameOnly = false);

Q_SIGNALS:
    void sigGifDecodeFinished(const GifInfo& info);

private:
    struct Request
    {
        quint64 id = 0;
        std::optional<GifInfo> result;
    };

    void takeResult(quint64 id, const GifInfo& info);

    QList<QThread*> m_workers;
    // Oldest first: a decoded record waits here until every earlier request has been delivered.
    QList<Request> m_requests;
    quint64 m_nextRequestId = 0;
};
