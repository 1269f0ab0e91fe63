#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class LanguageUtilities;
class QLabel;

// The modal dialog that lets the user cut a square out of a picture before it becomes a key image. Tests, which
// cannot answer a modal dialog, install an answer hook: while one is set no dialog is shown and the hook's image
// (a null image stands for a cancel) is returned instead.
class ImageCropperDialog : public QDialog
{
    Q_OBJECT

public:
    using AnswerHook = std::function<QImage(const QString& filePath, const QImage& image)>;

    // The cropped image, or a null image when the user cancels or the file holds no picture. The shape value 1 asks
    // for a square; an invalid outputSize keeps the cropped part at its own size.
    static QImage getCroppedImage(LanguageUtilities* language, const QString& filePath, int width, int height,
        int shape, const QSize& outputSize);
    static void setAnswerHook(AnswerHook hook);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    ImageCropperDialog(const QImage& image, QWidget* parent = nullptr);
    void updatePreview();
    QRect selectionInImage() const;

    QImage m_image;
    QImage m_shown;
    double m_scale = 1.0;
    QRect m_selection;
    QPoint m_dragStart;
    QRect m_dragSelection;
    QLabel* m_preview = nullptr;
};
