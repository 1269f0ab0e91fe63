/*
 * Shows the edited key's picture and replaces it from a file, a screen capture or a website's
 * icon. Still pictures end in loadPixmap() and animations in loadMotionGraph(); both store a file
 * in the profile's "Images" folder, give its name to the tile and show the result. The icon search
 * is a chain of single requests: sendIconRequest() sends one, onIconReply() decodes the answer or
 * queues the next through followUp(). The tile set by setActionCanvasLabel() is shared by all
 * these paths, and the loaders change nothing while it is null.
 */
#include "inspector/vtactionpropertyinspectorlabel.h"

#include "actions/actionregistry.h"
#include "appcore/downloader.h"
#include "appcore/languageutilities.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/inspectorfilechooser.h"
#include "platform/dialogs/imagecropperdialog.h"
#include "profiles/actionuuids.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/inspectortext.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidgetAction>

using vt::inspector::translated;

namespace {

// These names are compared with the controller text in the tile's model, so they come from the
// registry and are not spelled out here.
const QString kKnob = vt::actions::controllerName(vt::actions::Controller::Knob);
const QString kSecondaryScreen = vt::actions::controllerName(vt::actions::Controller::SecondaryScreen);
const QString kImages = QStringLiteral("Images");
const QString kEmptyImageLog = QStringLiteral("自定义图标数据不能为空！");
// The capture program prints this word on its standard output to report a finished picture;
// finishCapture() compares the whole trimmed output with it.
const QString kCaptureMarker = QStringLiteral("vantor_screenshot");
constexpr int kWellSide = 76;
constexpr int kWideKnobWidth = 119;
constexpr int kCornerButtonSide = 30;
// Time for the main window to get out of the way before the capture program starts.
constexpr int kMinimiseDelayMs = 250;

bool isWideKnobModel(const QString& modelKey)
{
    return ModelCatalogue::instance().isInModelList(QStringLiteral("wideKnobModels"), modelKey);
}

// Goes by the name alone and does not open the file; loadMotionGraph() later checks that the
// content can really be played.
bool isAnimationName(const QString& path)
{
    return path.endsWith(QLatin1String(".gif")) || path.endsWith(QLatin1String(".webp"));
}

bool modelShowsAnimations()
{
    return ModelCatalogue::instance().isInModelList(
        QStringLiteral("animatedWellModels"), Utilities::getCurrentDevice());
}

QString schemeOf(const QString& url)
{
    if (url.startsWith(QLatin1String("http://")))
        return QStringLiteral("http://");
    if (url.startsWith(QLatin1String("https://")))
        return QStringLiteral("https://");
    return QString();
}

// The icon link of a page's markup: the first link element naming a shortcut icon, an icon or a touch icon.
QString iconLinkOf(const QString& page)
{
    // The page is split at each opening bracket, so a piece begins with the element's name and
    // these starts carry no bracket. Attributes must come in exactly this order and spelling to
    // match.
    static const QStringList starts {QStringLiteral("link rel=\"shortcut icon\""), QStringLiteral("link rel=\"icon\""),
        QStringLiteral("link data-rh=\"true\" rel=\"apple-touch-icon\"")};
    const QStringList pieces = page.split(QLatin1Char('<'));
    for (const QString& piece : pieces) {
        const bool isIconLink = std::any_of(
            starts.cbegin(), starts.cend(), [&piece](const QString& start) { return piece.startsWith(start); });
        if (!isIconLink)
            continue;
        const int href = piece.indexOf(QLatin1String("href="));
        if (href < 0)
            continue;
        // Skips the five characters of "href=" and splits at the double quotes. For href="/a.png"
        // the parts are an empty text, /a.png and the rest, so part 1 is the link. With no double
        // quote after it there is a single part, and the search moves on to the next element.
        const QStringList quoted = piece.mid(href + 5).split(QLatin1Char('"'));
        if (quoted.size() >= 2)
            return quoted.at(1);
    }
    return QString();
}

} // namespace

// The size is set before the button is placed and the style applied, because both are computed
// from it: at 76 pixels the 30-pixel button starts at x = 46, and the corner radius becomes 19.
VTActionPropertyInspectorLabel::VTActionPropertyInspectorLabel(QWidget* parent)
    : QLabel(parent)
    , m_cornerButton(new QPushButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Pictures are stretched to the label, so the tile's pixmap need not have the label's size.
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Box);
    setFixedSize(kWellSide, kWellSide);
    m_cornerButton->resize(kCornerButtonSide, kCornerButtonSide);
    m_cornerButton->move(width() - kCornerButtonSide, 0);
    connect(m_cornerButton, &QPushButton::clicked, this, &VTActionPropertyInspectorLabel::showMenu);
    applyStyles(false);
}

VTActionPropertyInspectorLabel::~VTActionPropertyInspectorLabel()
{
    // Neither object has a parent, so they are freed here. Deleting the access manager drops a
    // running request, and deleting the temporary folder removes it from disk with the captured
    // picture.
    delete m_iconFetcher;
    delete m_captureFolder;
}

namespace {

struct CaptureCommand
{
    QString program;
    QStringList extraArguments;
};

// One command for the whole process, shared by all labels and created on first use.
CaptureCommand& captureCommand()
{
    static CaptureCommand command;
    return command;
}

} // namespace

QString VTActionPropertyInspectorLabel::screenCaptureProgram()
{
    if (!captureCommand().program.isEmpty())
        return captureCommand().program;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ScreenCaptureTool"));
}

// An empty program name brings back the default tool from screenCaptureProgram(), but the extra
// arguments are still passed to it.
void VTActionPropertyInspectorLabel::setScreenCaptureCommand(const QString& program, const QStringList& extraArguments)
{
    captureCommand() = {program, extraArguments};
}

// Moves the label from one tile to another. The old tile's signals are disconnected before the new
// ones are connected, so setting the same tile twice does not deliver its signals twice.
void VTActionPropertyInspectorLabel::setActionCanvasLabel(VTActionCanvasLabel* tile)
{
    changeToReleaseStyles();
    if (m_tile) {
        disconnect(m_tile, &VTActionCanvasLabel::sigUpdatePropertyInspectorPixmap, this,
            &VTActionPropertyInspectorLabel::onUpdatePropertyInspectorPixmap);
        disconnect(m_tile, &VTActionCanvasLabel::sigHotkeySwitchRadio, this,
            &VTActionPropertyInspectorLabel::onHotkeySwitchRadio);
    }
    m_tile = tile;
    if (!tile) {
        // Without a tile an icon has nowhere to go. The manager owns its replies, so deleting it
        // ends the search; a follow-up already queued stops at the tile check in
        // sendIconRequest().
        delete m_iconFetcher;
        m_iconFetcher = nullptr;
        return;
    }
    connect(tile, &VTActionCanvasLabel::sigUpdatePropertyInspectorPixmap, this,
        &VTActionPropertyInspectorLabel::onUpdatePropertyInspectorPixmap);
    connect(
        tile, &VTActionCanvasLabel::sigHotkeySwitchRadio, this, &VTActionPropertyInspectorLabel::onHotkeySwitchRadio);
    // Knobs of the wide models get a label 119 pixels wide, other tiles the square one of 76. The
    // button is then moved again, to x = 89 on the wide label, as it does not follow the width by
    // itself.
    const bool wideKnob = isWideKnobModel(tile->getCurrentDeviceUUID()) && tile->model().controller == kKnob;
    setFixedSize(wideKnob ? kWideKnobWidth : kWellSide, kWellSide);
    m_cornerButton->resize(kCornerButtonSide, kCornerButtonSide);
    m_cornerButton->move(width() - kCornerButtonSide, 0);
    applyStyles(false);
    setPixmap(tile->getThisPixmap());
}

void VTActionPropertyInspectorLabel::changeToReleaseStyles()
{
    m_selectedStyle = false;
    applyStyles(false);
}

void VTActionPropertyInspectorLabel::switchToSelectedStyle()
{
    // Returns early so that repeated clicks do not set and evaluate the same style sheet again.
    if (m_selectedStyle)
        return;
    m_selectedStyle = true;
    applyStyles(true);
}

void VTActionPropertyInspectorLabel::onUpdatePropertyInspectorPixmap(VTActionCanvasLabel* tile, const QPixmap& pixmap)
{
    // A tile reports its pixmap here, but the label takes it only from its own tile and while that
    // tile is in its clicked style.
    if (tile && tile == m_tile && tile->isOnClickStyles())
        setPixmap(pixmap);
}

void VTActionPropertyInspectorLabel::onHotkeySwitchRadio(VTActionCanvasLabel* tile, int index)
{
    if (tile && tile == m_tile && tile->isOnClickStyles())
        Q_EMIT sigHotkeySwitchRadio(index);
}

void VTActionPropertyInspectorLabel::applyStyles(bool selected)
{
    // The radius fills the three places marked %2; the top right corner stays square because the
    // corner button sits there.
    const int radius = height() / 4;
    const QString border = selected ? QStringLiteral("rgb(0, 120, 255)") : QStringLiteral("rgb(71, 71, 71)");
    setStyleSheet(QStringLiteral("QLabel { border: 3px solid %1; background: rgb(35, 35, 35); "
                                 "border-top-left-radius: %2px; border-bottom-left-radius: %2px; "
                                 "border-bottom-right-radius: %2px; border-top-right-radius: 0px; }")
                      .arg(border)
                      .arg(radius));
    m_cornerButton->setStyleSheet(
        QStringLiteral("QPushButton { border: 3px solid rgb(71, 71, 71); background-color: white; "
                       "background-image: url(:/images/tp-2.png); border-bottom-left-radius: 30px; }"));
}

// False without a tile and for tiles of the secondary screen; a double click or right click then
// opens no chooser or menu.
bool VTActionPropertyInspectorLabel::opensImageChoices() const
{
    return m_tile && m_tile->model().controller != kSecondaryScreen;
}

// ---- mouse ----

void VTActionPropertyInspectorLabel::mousePressEvent(QMouseEvent* event)
{
    // An ignored mouse event goes on to the parent widget, so a label that is not clickable
    // behaves as if it were not there. The other two mouse handlers do the same.
    if (!m_clickable) {
        event->ignore();
        return;
    }
    // Qt delivers a double click as press, release, double click, release. The second press does
    // not come through here, so this reset does not undo the flag before the last release reads
    // it.
    m_doubleClicked = false;
    m_leftPressed = event->button() == Qt::LeftButton;
    m_rightPressed = event->button() == Qt::RightButton;
    event->accept();
}

void VTActionPropertyInspectorLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_clickable) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_doubleClicked = true;
    event->accept();
}

void VTActionPropertyInspectorLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_clickable) {
        event->ignore();
        return;
    }
    event->accept();
    // The double click is tested first, since the chooser should open on its final release. The
    // flags are cleared before the chooser or menu opens: those run their own event loop, and a
    // flag still set could be acted on a second time.
    if (m_doubleClicked) {
        m_doubleClicked = false;
        if (opensImageChoices())
            selectIconFromFile();
    } else if (m_leftPressed) {
        m_leftPressed = false;
        switchToSelectedStyle();
    } else if (m_rightPressed) {
        m_rightPressed = false;
        switchToSelectedStyle();
        if (opensImageChoices())
            showMenu();
    }
}

// Builds the menu afresh each time, so the reset entry matches the tile's present state, and
// blocks in exec() until it closes.
void VTActionPropertyInspectorLabel::showMenu()
{
    // Made without a parent, so the label's own style sheet does not reach the header label inside
    // it; in return it has to be deleted by hand at the end.
    auto* menu = new QMenu;
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background-color: rgb(71, 71, 71); padding: 4px; }"
        "QMenu::item { color: white; background-color: rgb(71, 71, 71); padding: 6px; }"
        "QMenu::item:selected { background-color: rgb(0, 120, 255); }"
        "QLabel { color: rgb(120, 120, 120); background-color: rgb(71, 71, 71); padding: 6px 6px 6px 3px; }"));
    // A widget action serves as the heading. It is disabled so that it cannot be chosen, and it
    // owns the label given to it.
    auto* header = new QWidgetAction(menu);
    header->setDefaultWidget(new QLabel(translated("Icon", "图标")));
    header->setEnabled(false);
    menu->addAction(header);
    menu->addAction(
        translated("SelectLocalFile", "选择本地文件"), this, &VTActionPropertyInspectorLabel::selectIconFromFile);
    menu->addAction(
        translated("OpenIconLibrary", "打开图标库"), this, &VTActionPropertyInspectorLabel::showVantorIconLibrary);
    menu->addAction(translated("ScreenCapture", "截图"), this, &VTActionPropertyInspectorLabel::startScreenCapture);
    if (m_tile && m_tile->canResetImage())
        menu->addAction(
            translated("ResetToDefault", "重置为默认"), this, &VTActionPropertyInspectorLabel::resetToDefaultIcon);
    menu->exec(QCursor::pos());
    menu->clear();
    delete menu;
}

// ---- sources of a new picture ----

void VTActionPropertyInspectorLabel::selectIconFromFile()
{
    const QString image = translated("Image", "图像");
    // Animated formats are offered just for models that can show them.
    const QString filter = modelShowsAnimations()
        ? QStringLiteral("%1 (*.jpg *.jpeg *.png *.bmp *.xpm *.ico *.icns *.tiff *.gif *.webp)").arg(image)
        : QStringLiteral("%1 (*.jpg *.jpeg *.png *.bmp *.xpm *.ico *.icns *.tiff)").arg(image);
    const QString path = InspectorFileChooser::openFile(
        this, translated("SelectFile", "选择文件"), Utilities::getOpenFilePath(), filter);
    if (path.isEmpty())
        return;
    // Animations skip the cropper, which would reduce them to one frame. Still pictures are loaded
    // first, both to refuse unreadable files and to give the cropper their size.
    if (isAnimationName(path)) {
        loadMotionGraph(path);
    } else {
        const QImage loaded(path);
        if (!loaded.isNull()) {
            const QImage cropped = ImageCropperDialog::getCroppedImage(
                LanguageUtilities::instance(), path, loaded.width(), loaded.height(), 1, QSize(-1, -1));
            // If the cropper returns a null image, loadPixmap() refuses it and the key keeps its
            // picture.
            loadPixmap(cropped, QStringLiteral("png"), false);
        }
    }
    // The folder is remembered even when the file could not be used, so the next chooser opens
    // there again.
    Utilities::saveOpenFilePath(QFileInfo(path).absolutePath());
}

void VTActionPropertyInspectorLabel::showVantorIconLibrary()
{
    Q_EMIT sigShowVantorIconLibrary();
}

void VTActionPropertyInspectorLabel::resetToDefaultIcon()
{
    if (m_tile)
        m_tile->resetImage();
}

void VTActionPropertyInspectorLabel::loadCustomImage(const QString& path, bool fit)
{
    // On a model without animations such a file goes on to QImage and is stored as a still
    // picture. An unreadable file gives a null image, which loadPixmap() turns down.
    if (isAnimationName(path) && modelShowsAnimations()) {
        loadMotionGraph(path);
        return;
    }
    loadPixmap(QImage(path), QStringLiteral("png"), fit);
}

QString VTActionPropertyInspectorLabel::imagesFolder() const
{
    // Uses the tile without a check; both loaders test for a null tile before they call it.
    return QDir(m_tile->model().profilePath).filePath(kImages);
}

bool VTActionPropertyInspectorLabel::loadMotionGraph(const QString& path)
{
    // Opened just to test that the file is a playable animation. What gets stored is a copy of the
    // original file, so frames and timing survive and the suffix is kept.
    QMovie movie(path);
    if (!movie.isValid()) {
        qCritical().noquote() << kEmptyImageLog;
        return false;
    }
    if (!m_tile)
        return false;
    const QString name
        = VTProfileManager::instance()->getCustomImagesName(m_tile->model().profilePath, QFileInfo(path).suffix());
    const QString folder = imagesFolder();
    const QString target = QDir::toNativeSeparators(QDir(folder).filePath(name));
    // The conditions run from left to right: no folder is made without a name, and no copy is
    // tried without a folder. The tile is changed after all three succeed, so a failure leaves the
    // old picture in place.
    if (name.isEmpty() || !QDir().mkpath(folder) || !Utilities::copyFileToPath(path, target, true)) {
        qCritical().noquote() << "Key picture: the animation could not be stored at" << target;
        return false;
    }
    m_tile->setImage(name);
    m_tile->updateThisPixmap();
    setPixmap(m_tile->getThisPixmap());
    return true;
}

// Stores a still picture for the tile and shows it. Returns false, with the tile unchanged, for a
// null image, a missing tile or a failed save; decodeIcon() passes this result on to its
// listeners.
bool VTActionPropertyInspectorLabel::loadPixmap(const QImage& image, const QString& format, bool fit)
{
    if (image.isNull()) {
        qCritical().noquote() << kEmptyImageLog;
        return false;
    }
    if (!m_tile)
        return false;
    const QString profileFolder = m_tile->model().profilePath;
    // The name is always requested with a png ending, so the format passed in should be png as
    // well, as it is for the callers in this class.
    const QString name = VTProfileManager::instance()->getCustomImagesName(profileFolder, QStringLiteral("png"));
    const QString folder = imagesFolder();
    const QString target = QDir::toNativeSeparators(QDir(folder).filePath(name));
    // Kept in a variable because constData() points into it and is used again for the other pages
    // further down.
    const QByteArray formatName = format.toLatin1();
    const QString model = m_tile->getCurrentDeviceUUID();
    const bool knob = m_tile->model().controller == kKnob;

    QImage stored = image;
    // With "fit", a picture for a wide knob is centred on a transparent canvas instead of being
    // stretched. On a key of 200 by 100, a picture of 50 by 50 grows to 100 by 100 and is drawn at
    // x = 50, y = 0; one of 100 by 50 keeps its size and is drawn at 50, 25.
    if (fit && isWideKnobModel(model) && knob) {
        const QSize keySize = Utilities::getDeviceSize(model, m_tile->model().controller, size());
        QImage canvas(keySize, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        const int side = qMin(keySize.width(), keySize.height());
        const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.drawImage((keySize.width() - scaled.width()) / 2, (keySize.height() - scaled.height()) / 2, scaled);
        // The painter has to finish before the canvas is copied into "stored".
        painter.end();
        stored = canvas;
    }
    // A page without custom pictures yet has no "Images" folder; it is made here so the first picture can be saved.
    if (name.isEmpty() || !QDir().mkpath(folder) || !stored.save(target, formatName.constData(), 100)) {
        qCritical().noquote() << "Key picture: the picture could not be saved at" << target
                              << "; the key keeps its picture";
        return false;
    }

    // The page-change knob of these models shows the same picture on every page of the scene.
    if (m_tile->model().record.uuid == vt::actions::kPageChange && knob
        && ModelCatalogue::instance().isPageChangeKnobDevice(model)) {
        // The picture goes into each page's own "Images" folder under one and the same name. A
        // page that fails is logged and skipped; the remaining pages and the tile itself still get
        // the picture.
        const QStringList pages = VTProfileManager::instance()->getAllPageVTProfilePaths();
        for (const QString& page : pages) {
            const QString pageImages = QDir(page).filePath(kImages);
            const QString pageTarget = QDir::toNativeSeparators(QDir(pageImages).filePath(name));
            if (!QDir().mkpath(pageImages) || !image.save(pageTarget, formatName.constData(), 100))
                qCritical().noquote() << "Key picture: the page-change picture could not be saved at" << pageTarget;
        }
    }

    m_tile->setImage(name);
    // For the knob group with an item index other than -1, the label shows the image from
    // getThisImage() and the tile's pixmap is not refreshed. Other tiles rebuild their pixmap
    // first, as getThisPixmap() is read right after it.
    if (m_tile->model().record.uuid == vt::actions::kKnobOperatingGroup && m_tile->model().selectedItemIndex != -1) {
        setPixmap(QPixmap::fromImage(m_tile->getThisImage(false)));
    } else {
        m_tile->updateThisPixmap();
        setPixmap(m_tile->getThisPixmap());
    }
    // Sent last, once the tile holds the new image name.
    m_tile->sendThisPixmap();
    return true;
}

// ---- screen capture ----

void VTActionPropertyInspectorLabel::startScreenCapture()
{
    // The window is minimised first so that it does not cover what the user wants to capture; the
    // rest waits for the timer. The receiver given to the timer cancels the call if the label is
    // destroyed meanwhile.
    if (m_vantorWidget)
        m_vantorWidget->showMinimized();
    QTimer::singleShot(kMinimiseDelayMs, this, [this] {
        // Each capture gets a new temporary folder; deleting the previous object also removes that
        // folder and its content.
        delete m_captureFolder;
        m_captureFolder = new QTemporaryDir;
        const QString imagePath = m_captureFolder->filePath(QStringLiteral("capture.png"));
        auto* process = new QProcess;
        connect(process, &QProcess::finished, this, [this, process, imagePath] { finishCapture(process, imagePath); });
        // QProcess sends no finished signal when a program cannot be started, so that case needs
        // its own handler. Other errors are left alone here: after a crash finished still arrives,
        // and handling both would end the capture twice.
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                failCapture(process, process->errorString());
        });
        const QString edition = VTCoreConfiguration::getSoftwareUUID();
        process->setWorkingDirectory(QCoreApplication::applicationDirPath());
        process->setProgram(screenCaptureProgram());
        // The output path tells the program where to put the picture that finishCapture() reads.
        // Extra arguments are added after the fixed ones.
        QStringList arguments {QStringLiteral("-language"), Utilities::getLanguageString(edition),
            QStringLiteral("-softwareUUID"), edition, QStringLiteral("-output"), imagePath};
        arguments += captureCommand().extraArguments;
        process->setArguments(arguments);
        process->start(QIODevice::ReadWrite);
    });
}

// Brings the window back, since no capture will follow, and reports completion so that listeners
// are not left waiting. The process is deleted later because this runs inside one of its own
// signals.
void VTActionPropertyInspectorLabel::failCapture(QProcess* process, const QString& reason)
{
    qCritical().noquote() << "Screen capture: the capture program could not be started:" << reason;
    if (m_vantorWidget)
        m_vantorWidget->showNormal();
    Q_EMIT sigScreenshotCompleted();
    process->deleteLater();
}

void VTActionPropertyInspectorLabel::finishCapture(QProcess* process, const QString& imagePath)
{
    Q_EMIT sigScreenshotCompleted();
    // The marker decides, not the exit code. Trimming removes the line end a program usually
    // prints; with any other output the key keeps its picture.
    const QString answer = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    if (answer == kCaptureMarker) {
        QImageReader reader(imagePath);
        // The format is read from the content, so the file need not be a PNG despite its name.
        reader.setDecideFormatFromContent(true);
        loadPixmap(reader.read(), QStringLiteral("png"), false);
    }
    // Comes after the picture has been read, because this deletes the file. The reader is already
    // gone with its block and no longer holds the file open.
    delete m_captureFolder;
    m_captureFolder = nullptr;
    process->deleteLater();
}

// ---- website icon ----

void VTActionPropertyInspectorLabel::tryToGetWebUrlIconUseLink(const QString& url, const QString& schemeMarker)
{
    // Asks for a page that may name an icon. The address may also lead straight to a picture,
    // which onIconReply() recognises by its content.
    sendIconRequest(RequestKind::Page, url, schemeMarker);
}

void VTActionPropertyInspectorLabel::tryToGetWebUrlIcon(
    const QString& url, const QString& schemeMarker, bool appendFavicon)
{
    // The address has no slash at its end here: host and port, as in "shop:8080", become
    // "shop:8080/favicon.ico".
    const QString target = appendFavicon ? url + QStringLiteral("/favicon.ico") : url;
    sendIconRequest(RequestKind::Icon, target, schemeMarker);
}

void VTActionPropertyInspectorLabel::sendIconRequest(RequestKind kind, const QString& url, const QString& schemeMarker)
{
    // The search ends silently for tiles that take no web icon and when the network is down;
    // sigWebIconSearchFinished is not sent in these cases.
    if (!m_tile || !m_tile->isSupportGetWebIcon())
        return;
    Downloader probe;
    if (!probe.checkIsNetworkOnline())
        return;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // Redirects are followed unless they lead from https back to http. A server that does not
    // answer runs into the timeout below, which arrives in onIconReply() as an ordinary error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kIconRequestTimeoutMs);
    // A new request replaces the previous one: its manager goes, along with its replies, so an
    // outdated answer cannot arrive late.
    delete m_iconFetcher;
    m_iconFetcher = new QNetworkAccessManager;
    connect(m_iconFetcher, &QNetworkAccessManager::finished, this,
        [this, kind, requested = url, schemeMarker](
            QNetworkReply* reply) { onIconReply(reply, kind, requested, schemeMarker); });
    m_iconFetcher->get(request);
}

// Starts the next request from the event loop and not at once. onIconReply() runs inside the
// manager's finished signal, and sendIconRequest() deletes that manager, which must not happen
// while it is still sending. The texts are captured by value because the caller's are gone by
// then.
void VTActionPropertyInspectorLabel::followUp(
    RequestKind kind, const QString& url, const QString& schemeMarker, bool appendFavicon)
{
    QTimer::singleShot(0, this, [this, kind, url, schemeMarker, appendFavicon] {
        if (kind == RequestKind::Page)
            tryToGetWebUrlIconUseLink(url, schemeMarker);
        else
            tryToGetWebUrlIcon(url, schemeMarker, appendFavicon);
    });
}

// Decides what follows an answer. A page is searched for an icon link, then tried with another
// scheme, and finally given up for the site's favicon; a favicon is decoded or tried with another
// scheme. The marker carries the scheme of the attempt before, empty if it had none.
void VTActionPropertyInspectorLabel::onIconReply(
    QNetworkReply* reply, RequestKind kind, const QString& requested, const QString& schemeMarker)
{
    // A text without scheme that QUrl cannot hold (a bare address with a port) comes back as an empty URL; the text
    // as requested then stands for it.
    const bool unnamed = reply->url().toString().isEmpty();
    const QUrl replyUrl = unnamed ? QUrl(requested, QUrl::TolerantMode) : reply->url();
    const QString u = unnamed ? requested : replyUrl.toString();
    const QString s = schemeOf(u);
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QByteArray body = failed ? QByteArray() : reply->readAll();

    // Queues the same address with the next scheme and tells whether it did. A bare "shop" is
    // tried with http, then with https, and after that the result is false. The marker stops the
    // step to https when the attempt before was already http, as for an http icon link found on an
    // http page.
    const auto retry = [&](RequestKind next) {
        if (s.isEmpty()) {
            followUp(next, QStringLiteral("http://") + u, s, false);
            return true;
        }
        if (s == QLatin1String("http://") && schemeMarker != QLatin1String("http://")) {
            followUp(next, QStringLiteral("https://") + u.mid(7), s, false);
            return true;
        }
        return false;
    };

    if (kind == RequestKind::Page) {
        if (!failed) {
            const QString page = QString::fromUtf8(body);
            // An answer without a closing html tag is taken for the picture itself. Icon links
            // rely on this: they are requested as pages too and end here.
            if (!page.contains(QLatin1String("</html>"))) {
                decodeIcon(u, body);
                return;
            }
            const QString link = iconLinkOf(page);
            if (!link.isEmpty()) {
                // A relative link names a file beside the page, so it is resolved against the page's own address.
                const bool absolute
                    = link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"));
                followUp(RequestKind::Page, absolute ? link : replyUrl.resolved(QUrl(link)).toString(), s, false);
                return;
            }
        }
        // Also reached by a page that loaded well but names no icon, so its https version gets a
        // chance before the favicon does.
        if (retry(RequestKind::Page))
            return;
        // The site's own favicon; the port stays, so a site served on another port keeps its own server.
        QString authority = replyUrl.host();
        // QUrl reports -1 when the address names no port.
        if (replyUrl.port() != -1)
            authority += QLatin1Char(':') + QString::number(replyUrl.port());
        // The scheme is left out on purpose of the address, so the favicon goes through the same
        // sequence of bare, http and https from the start.
        followUp(RequestKind::Icon, authority, s, true);
        return;
    }

    if (!failed) {
        decodeIcon(u, body);
        return;
    }
    if (retry(RequestKind::Icon))
        return;
    // An empty body cannot be decoded, so this takes the failure path of decodeIcon() and reports
    // the end of the search.
    decodeIcon(u, QByteArray());
}

void VTActionPropertyInspectorLabel::decodeIcon(const QString& url, const QByteArray& body)
{
    QImage image;
    // An .ico file can hold several pictures, and the last one is taken. The reader looks at the
    // content, because a server may send another format under this name. Other addresses are
    // decoded as a single picture.
    if (url.endsWith(QLatin1String(".ico"))) {
        QBuffer buffer;
        // The data has to be set before the buffer is opened, as an open QBuffer refuses it.
        buffer.setData(body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        if (reader.canRead()) {
            if (reader.imageCount() > 1)
                reader.jumpToImage(reader.imageCount() - 1);
            image = reader.read();
        }
    } else {
        image.loadFromData(body);
    }
    // A site without a usable icon leaves the key's picture alone: the user may have chosen it on purpose.
    if (image.isNull()) {
        qWarning().noquote() << "Website icon: no usable icon at" << url << "; the key keeps its picture";
        Q_EMIT sigWebIconSearchFinished(false);
        return;
    }
    // Reports true only if the picture was also stored, not merely decoded.
    Q_EMIT sigWebIconSearchFinished(loadPixmap(image, QStringLiteral("png"), false));
}
