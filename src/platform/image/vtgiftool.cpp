#include "platform/image/vtgiftool.h"

#include <QImageReader>
#include <QLoggingCategory>
#include <QThread>

namespace {

Q_LOGGING_CATEGORY(lcGif, "vantor.platform.gif")

} // namespace

VTGIFTool::VTGIFTool(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<GifInfo>();
}

VTGIFTool::~VTGIFTool()
{
    for (QThread* worker : std::as_const(m_workers)) {
        worker->wait();
        delete worker;
    }
}

GifInfo VTGIFTool::decodeGifInRealTime(const QString& path, bool firstFrameOnly)
{
    GifInfo info;
    QImageReader reader(path);
    // read() moves to the next frame by itself; a reader that knows its frame count stops there.
    const int count = reader.imageCount();
    while (reader.canRead() && (count <= 0 || info.frames.size() < count)) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        if (info.frames.isEmpty()) {
            info.delay = qMax(0, reader.nextImageDelay());
            info.width = frame.width();
            info.height = frame.height();
        }
        info.frames.append(frame);
        if (firstFrameOnly || !reader.supportsAnimation())
            break;
    }
    if (info.frames.isEmpty()) {
        qCWarning(lcGif).noquote() << "The picture can not be decoded:" << path << reader.errorString();
        return GifInfo();
    }
    return info;
}

void VTGIFTool::getWorkThreadDecodeGif(const QString& path, bool firstFrameOnly)
{
    const quint64 id = ++m_nextRequestId;
    m_requests.append(Request {id, std::nullopt});
    QThread* worker = QThread::create([this, id, path, firstFrameOnly] {
        const GifInfo info = decodeGifInRealTime(path, firstFrameOnly);
        // Handed over on the tool's thread; the destructor waits for this thread, so the tool is still there.
        QMetaObject::invokeMethod(
            this, [this, id, info] { takeResult(id, info); }, Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, this, [this, worker] {
        m_workers.removeOne(worker);
        worker->deleteLater();
    });
    m_workers.append(worker);
    worker->start();
}

void VTGIFTool::takeResult(quint64 id, const GifInfo& info)
{
    for (Request& request : m_requests) {
        if (request.id == id)
            request.result = info;
    }
    // Decoding a small file may end before decoding a large one asked for earlier: hold it back until then.
    while (!m_requests.isEmpty() && m_requests.constFirst().result) {
        const GifInfo ready = *m_requests.takeFirst().result;
        Q_EMIT sigGifDecodeFinished(ready);
    }
}
