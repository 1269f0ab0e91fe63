/*
 * Draws a VirtualKeypad as a window of buttons and turns clicks and wheel movement into calls on
 * the keypad. The constructor builds the controls from the catalogue model and connects both
 * directions: button signals call the keypad, and the keypad's signals call the update methods.
 * Those methods read the keypad's state afresh, so a signal carries at most a location. One timer
 * steps through the frames that updateScreen picks from the boot logo, the screensaver or the
 * animation.
 */
#include "keypadwindow.h"

#include "virtualkeypad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr int KeySize = 72;
constexpr int ScreenWidth = 240;
// The pace of the screen's pictures: animations play at it, screensaver pictures change at ten times it.
constexpr int FrameMs = 100;
// Milliseconds from a click on Restart to the call of endBootLogo.
constexpr int BootLogoMs = 3000;
} // namespace

// The keypad is not owned and must outlive the window, because the handlers and update methods use
// the pointer unchecked.
KeypadWindow::KeypadWindow(VirtualKeypad* keypad, QWidget* parent)
    : QWidget(parent)
    , m_keypad(keypad)
{
    setWindowTitle(QStringLiteral("Virtual keypad %1 (%2)").arg(keypad->modelKey(), keypad->serialNumber()));
    // A Text or Hotkey action types into the focused window; were it this one, a typed Space would press the key again.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // Showing the window must not activate it either, so the user's window stays active from the
    // start.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    // Without a model there are no keys, but the Restart button, screen and status line below are
    // still made, so updateAll needs no special case.
    const ModelCatalogue::Model* model = keypad->model();
    if (model) {
        for (const ModelCatalogue::Tile& tile : model->tiles) {
            const int location = tile.location;
            auto* button = new QPushButton(this);
            button->setFixedSize(KeySize, KeySize);
            // With a KeySize of 72 the icon area is 64 by 64, which leaves 4 pixels of the button
            // on each side.
            button->setIconSize(QSize(KeySize - 8, KeySize - 8));
            button->setToolTip(QStringLiteral("%1 %2").arg(tile.controller).arg(location));
            grid->addWidget(button, tile.row, tile.column);
            m_keys.insert(location, button);
            // Knobs are tested before tile.code, since they report through pressKnob with codes of
            // their own and need the wheel filter.
            if (model->knobs.contains(location)) {
                m_knobs.insert(button, location);
                button->installEventFilter(this);
                button->setToolTip(QStringLiteral("Knob %1: click to press, wheel to turn").arg(location));
                connect(button, &QPushButton::pressed, this, [this, location] { m_keypad->pressKnob(location); });
                connect(button, &QPushButton::released, this, [this, location] { m_keypad->releaseKnob(location); });
            } else if (tile.code >= 0) {
                connect(button, &QPushButton::pressed, this, [this, location] { m_keypad->pressKey(location); });
                connect(button, &QPushButton::released, this, [this, location] { m_keypad->releaseKey(location); });
            } else {
                // A tile with a negative code has nothing to report. It stays in m_keys, so it can
                // still show a picture.
                button->setEnabled(false);
            }
        }

        auto* controls = new QHBoxLayout;
        layout->addLayout(controls);
        static const char* sceneNames[] = {"Previous scene", "Default scene", "Next scene"};
        // There are names for three scene keys; a model with fewer gets only the first ones.
        for (int i = 0; i < model->sceneKeys.size() && i < 3; ++i) {
            auto* button = new QPushButton(QString::fromLatin1(sceneNames[i]), this);
            connect(button, &QPushButton::clicked, this, [this, i] { m_keypad->pressSceneKey(i); });
            controls->addWidget(button);
        }
        if (model->touchStrip.size() == 2) {
            auto* left = new QPushButton(QStringLiteral("◀ Swipe"), this);
            auto* right = new QPushButton(QStringLiteral("Swipe ▶"), this);
            connect(left, &QPushButton::clicked, this, [this] { m_keypad->swipeTouchStrip(false); });
            connect(right, &QPushButton::clicked, this, [this] { m_keypad->swipeTouchStrip(true); });
            controls->addWidget(left);
            controls->addWidget(right);
        }
        if (model->modeKeys.size() == 3) {
            static const char* modeNames[] = {"Screensaver", "Keystroke", "Animation"};
            for (int i = 0; i < 3; ++i) {
                auto* button = new QPushButton(QString::fromLatin1(modeNames[i]), this);
                // Modes are characters, not numbers: the second button, Keystroke, has i = 1 and
                // reports '2'.
                const char mode = static_cast<char>('1' + i);
                connect(button, &QPushButton::clicked, this, [this, mode] { m_keypad->reportMode(mode); });
                controls->addWidget(button);
            }
        }
    }
    auto* restart = new QPushButton(QStringLiteral("Restart"), this);
    restart->setToolTip(QStringLiteral("Start the keypad again: it shows its boot logo"));
    connect(restart, &QPushButton::clicked, this, [this] {
        m_keypad->restart();
        QTimer::singleShot(BootLogoMs, m_keypad, &VirtualKeypad::endBootLogo);
    });
    layout->addWidget(restart);
    m_screen = new QLabel(this);
    m_screen->setAlignment(Qt::AlignCenter);
    m_screen->hide();
    layout->addWidget(m_screen);
    m_screenTimer = new QTimer(this);
    connect(m_screenTimer, &QTimer::timeout, this, &KeypadWindow::showNextScreenFrame);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
    // This comes after the last button is made, as findChildren returns only the buttons that
    // exist now.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setFocusPolicy(Qt::NoFocus);

    // A new key picture redraws one key; displayChanged redraws everything and starts the screen's
    // frames again from the first.
    connect(keypad, &VirtualKeypad::keyImageChanged, this, &KeypadWindow::updateKey);
    connect(keypad, &VirtualKeypad::displayChanged, this, &KeypadWindow::updateAll);
    connect(keypad, &VirtualKeypad::connected, this, &KeypadWindow::updateStatus);
    connect(keypad, &VirtualKeypad::disconnected, this, &KeypadWindow::updateStatus);
    connect(keypad, &VirtualKeypad::uploadEnded, this, &KeypadWindow::updateStatus);
    // Signals sent before the window existed were missed, so the first view comes from the
    // keypad's present state.
    updateAll();
}

// Turns the wheel over a knob's button into knob turns. One event is one step whatever its size: a
// delta of 120 or 360 turns once clockwise, -120 once the other way.
bool KeypadWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && m_knobs.contains(watched)) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0)
            m_keypad->turnKnob(m_knobs.value(watched), delta > 0);
        // The event is consumed even when the vertical delta is 0, as in a purely sideways
        // movement.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds one key from the keypad's stored bytes and keeps m_shown in step with the button. A
// location without a button is ignored, since the number comes from the application.
void KeypadWindow::updateKey(int location)
{
    QPushButton* button = m_keys.value(location);
    if (!button)
        return;
    QImage picture;
    // With the screen off, or bytes that do not decode, the picture stays null and the key is
    // blank.
    const QByteArray bytes = m_keypad->keyImage(location);
    if (m_keypad->isScreenOn() && !bytes.isEmpty())
        picture.loadFromData(bytes);
    // The application turns a key's picture for a screen mounted turned; the screen turns it back.
    const int rotation = m_keypad->model() ? m_keypad->model()->keyRotation : 0;
    // A picture with a secondary rectangle is left as it came. Otherwise a keyRotation of 90 turns
    // the picture by -90, while 0 and 360 skip the work.
    if (!picture.isNull() && rotation % 360 != 0 && m_keypad->secondaryImageRect(location).isNull())
        picture = picture.transformed(QTransform().rotate(-rotation));
    if (picture.isNull())
        m_shown.remove(location);
    else
        m_shown.insert(location, picture);
    button->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    // A knob without a picture shows that it turns; with one, the picture says enough (the tooltip remains).
    if (m_knobs.contains(button))
        button->setText(picture.isNull() ? QStringLiteral("◀ ⬤ ▶") : QString());
}

void KeypadWindow::updateAll()
{
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        updateKey(it.key());
    updateScreen();
    updateStatus();
}

// Picks the screen's frames: the boot logo goes before the mode's pictures, and a mode other than
// '1' or '3' has none, which hides the label.
void KeypadWindow::updateScreen()
{
    QList<QImage> frames;
    int interval = FrameMs;
    if (m_keypad->isShowingBootLogo()) {
        frames = m_keypad->bootLogo();
    } else if (m_keypad->mode() == '1') {
        for (int position = 1; position <= 3; ++position) {
            // Empty positions are skipped: with only 1 and 3 filled, two pictures alternate.
            if (!m_keypad->screensaver(position).isNull())
                frames.append(m_keypad->screensaver(position));
        }
        interval = FrameMs * 10;
    } else if (m_keypad->mode() == '3') {
        frames = m_keypad->animation();
    }
    // Tested after the choice, so a dark screen hides the boot logo as well.
    if (!m_keypad->isScreenOn())
        frames.clear();
    m_screenFrames = frames;
    m_screenFrame = 0;
    m_screenTimer->stop();
    showNextScreenFrame();
    // The first frame is already showing, so one picture needs no timer.
    if (m_screenFrames.size() > 1)
        m_screenTimer->start(interval);
}

// Shows the current frame and moves the index on, wrapping round: three frames give 0, 1, 2, 0.
// The check for an empty list also keeps the modulo from dividing by zero.
void KeypadWindow::showNextScreenFrame()
{
    if (m_screenFrames.isEmpty()) {
        m_screenPicture = QImage();
        m_screen->clear();
        m_screen->hide();
        return;
    }
    m_screenPicture = m_screenFrames.at(m_screenFrame % m_screenFrames.size());
    m_screenFrame = (m_screenFrame + 1) % m_screenFrames.size();
    // Only the label's copy is scaled, with its height in proportion: 480x272 becomes 240x136.
    // m_screenPicture keeps the full size.
    m_screen->setPixmap(QPixmap::fromImage(m_screenPicture.scaledToWidth(ScreenWidth, Qt::SmoothTransformation)));
    m_screen->show();
}

QString KeypadWindow::statusText() const
{
    return m_status->text();
}

void KeypadWindow::updateStatus()
{
    m_status->setText(QStringLiteral("%1 · brightness %2% · mode %3 · screen %4 · uploads %5")
                          .arg(m_keypad->isConnected() ? QStringLiteral("connected") : QStringLiteral("waiting"))
                          .arg(m_keypad->brightness())
                          .arg(QChar::fromLatin1(m_keypad->mode()))
                          .arg(m_keypad->isScreenOn() ? QStringLiteral("on") : QStringLiteral("off"))
                          .arg(m_keypad->uploads().size()));
}
