/*
 * Shows a picture scaled to a preview and lets the user drag a square over it and size it with the
 * wheel. The selection is kept in preview pixels; after the dialog is accepted, selectionInImage()
 * converts it, so the cut is taken from the full picture and not from the preview. The mouse and
 * wheel handlers change m_selection, hold it inside the preview and call updatePreview() to
 * redraw.
 */
#include "platform/dialogs/imagecropperdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The hook is built on first use, so it exists even when another static initialiser installs one.
ImageCropperDialog::AnswerHook& answerHook()
{
    static ImageCropperDialog::AnswerHook hook;
    return hook;
}

constexpr int kPreviewSide = 480;

} // namespace

void ImageCropperDialog::setAnswerHook(AnswerHook hook)
{
    answerHook() = std::move(hook);
}

QImage ImageCropperDialog::getCroppedImage(
    LanguageUtilities* language, const QString& filePath, int width, int height, int shape, const QSize& outputSize)
{
    Q_UNUSED(language)
    Q_UNUSED(width)
    Q_UNUSED(height)
    Q_UNUSED(shape)
    const QImage image(filePath);
    // This comes before the hook, so a hook is called only with a picture that loaded.
    if (image.isNull())
        return {};
    if (answerHook())
        return answerHook()(filePath, image);
    ImageCropperDialog dialog(image);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QImage cropped = image.copy(dialog.selectionInImage());
    // The cut keeps its shape inside outputSize: a 300x300 cut with an outputSize of 200x100 comes
    // out as 100x100.
    if (outputSize.isValid())
        cropped = cropped.scaled(outputSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return cropped;
}

ImageCropperDialog::ImageCropperDialog(const QImage& image, QWidget* parent)
    : QDialog(parent)
    , m_image(image)
{
    setWindowTitle(tr("Crop Image"));
    m_shown = image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // One factor serves both axes because the preview keeps the aspect ratio. A 1920x1080 picture
    // is shown at 480x270, which gives a scale of 4 and a first selection of side 270 at x 105, y
    // 0.
    m_scale = double(image.width()) / double(qMax(1, m_shown.width()));
    const int side = qMin(m_shown.width(), m_shown.height());
    m_selection = QRect((m_shown.width() - side) / 2, (m_shown.height() - side) / 2, side, side);

    m_preview = new QLabel(this);
    m_preview->setFixedSize(m_shown.size());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_preview);
    layout->addWidget(buttons);
    updatePreview();
}

QRect ImageCropperDialog::selectionInImage() const
{
    // With a scale of 4, the selection at 105,0 with side 270 becomes 420,0 with side 1080. The
    // intersection matters because QImage::copy() would fill an area outside the picture with
    // blank pixels.
    const QRect scaled(int(m_selection.x() * m_scale), int(m_selection.y() * m_scale),
        int(m_selection.width() * m_scale), int(m_selection.height() * m_scale));
    return scaled.intersected(m_image.rect());
}

void ImageCropperDialog::updatePreview()
{
    QImage shown = m_shown.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&shown);
    // The whole preview is darkened first; the selected part is then drawn back from the untouched
    // m_shown, so redraws do not darken it further.
    painter.fillRect(shown.rect(), QColor(0, 0, 0, 110));
    painter.drawImage(m_selection.topLeft(), m_shown.copy(m_selection));
    painter.setPen(QPen(QColor(0, 120, 255), 2));
    // drawRect() puts its right and bottom lines one pixel past the given size, hence the smaller
    // rectangle.
    painter.drawRect(m_selection.adjusted(0, 0, -1, -1));
    painter.end();
    m_preview->setPixmap(QPixmap::fromImage(shown));
}

void ImageCropperDialog::mousePressEvent(QMouseEvent* event)
{
    m_dragStart = m_preview->mapFrom(this, event->position().toPoint());
    // Moves are measured from this saved state, not from the previous move, so a drag pushed past
    // an edge picks up again under the pointer.
    m_dragSelection = m_selection;
}

void ImageCropperDialog::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint offset = m_preview->mapFrom(this, event->position().toPoint()) - m_dragStart;
    QRect moved = m_dragSelection.translated(offset);
    // The side is at most the shorter preview side, so the upper bound does not fall below 0.
    moved.moveLeft(qBound(0, moved.left(), m_shown.width() - moved.width()));
    moved.moveTop(qBound(0, moved.top(), m_shown.height() - moved.height()));
    m_selection = moved;
    updatePreview();
}

void ImageCropperDialog::wheelEvent(QWheelEvent* event)
{
    const int step = event->angleDelta().y() > 0 ? 8 : -8;
    const int limit = qMin(m_shown.width(), m_shown.height());
    const int side = qBound(16, m_selection.width() + step, limit);
    QRect resized(0, 0, side, side);
    // The square is resized around its old centre, then pushed back where that would cross an
    // edge.
    resized.moveCenter(m_selection.center());
    resized.moveLeft(qBound(0, resized.left(), m_shown.width() - side));
    resized.moveTop(qBound(0, resized.top(), m_shown.height() - side));
    m_selection = resized;
    updatePreview();
}
