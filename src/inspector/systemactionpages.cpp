/*
 * Builds the settings pages of six built-in actions, fills one from the edited tile's stored
 * settings and writes user edits back through the shared EditedKey. The constructor creates the
 * widgets and connects their signals once; fill() then picks a page by the action's short
 * identifier, copies the settings in and shows it. It leaves the other pages as they are, so
 * hideAll() has to run before a switch to another page. While fill() works, the key's filling flag
 * marks widget changes as not coming from the user. File paths, whether typed, dropped or chosen,
 * meet in filePathChanged().
 */
#include "inspector/systemactionpages.h"

#include "actions/actionregistry.h"
#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/actionsettingsschema.h"
#include "inspector/audiooutputdeviceselectbutton.h"
#include "inspector/audioplaytypeselectbutton.h"
#include "inspector/editedkey.h"
#include "inspector/inspectorfilechooser.h"
#include "inspector/mouseeventpluginwidget.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtdroptextedit.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/inspectorcaption.h"
#include "widgets/inspectortext.h"
#include "widgets/vttextedit.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

using vt::inspector::translated;

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    return vt::inspector::captionLabel(text, parent);
}

// Whether the field's rule lets the text stand (complete or still growing into a valid value).
bool accepts(QLineEdit* field, const QString& text)
{
    // validate() takes both arguments by non-const reference and may change them, so it gets a
    // copy and a throwaway cursor position.
    QString candidate = text;
    int position = 0;
    return field->validator()->validate(candidate, position) != QValidator::Invalid;
}

// Appends a margin-free horizontal line to a page. The page's layout takes ownership of it, so
// callers keep the pointer just to add widgets.
QHBoxLayout* row(QVBoxLayout* page)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    page->addLayout(layout);
    return layout;
}

// Makes an empty page widget and hands its vertical layout back through the second argument. The
// builders pass the same variable for each new page, so rows made afterwards go to the newest
// page.
QWidget* page(QWidget* parent, QVBoxLayout** layout)
{
    auto* widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return widget;
}

// Makes the "used / limit" label under a text field, starting for instance at "0 / 500". The fixed
// size keeps the line steady as the digits change, and the label takes no keyboard focus.
QLabel* counter(int limit, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("0 / %1").arg(limit), parent);
    label->setFixedSize(80, 15);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

// A check box whose tooltip repeats its text, which the narrow column may cut.
QCheckBox* checkBox(const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setToolTip(text);
    return box;
}

} // namespace

// The key is kept by reference and the title field by plain pointer, so both must outlive this
// object. The pages are children of the parent widget, not of this object; the connections name
// this object as receiver and end with it.
SystemActionPages::SystemActionPages(EditedKey& key, QTextEdit* titleEdit, QWidget* parent)
    : QObject(parent)
    , m_key(key)
    , m_titleEdit(titleEdit)
{
    buildWebsiteAndOpenPages(parent);
    buildTextAndPasswordPages(parent);
    buildUdpAndSoundPages(parent);
}

void SystemActionPages::buildWebsiteAndOpenPages(QWidget* parent)
{
    QVBoxLayout* layout = nullptr;

    // From here on "layout" belongs to the website page, until the next page() call points it at
    // another one.
    m_pages.website = page(parent, &layout);
    QHBoxLayout* line = row(layout);
    line->addWidget(caption(translated("Url_", "URL："), m_pages.website));
    m_pages.websiteUrl = new QLineEdit(m_pages.website);
    m_pages.websiteUrl->setFixedHeight(24);
    line->addWidget(m_pages.websiteUrl);
    line = row(layout);
    line->addWidget(caption(QString(), m_pages.website));
    m_pages.websiteGetRequest = new QCheckBox(translated("ExecuteGETRequest", "在后台执行GET请求。"), m_pages.website);
    m_pages.websiteGetRequest->setFixedHeight(24);
    // An explicit hide() outlasts the showing of the page, so the box stays out of sight until
    // something shows it directly. It is still filled, and a change of its state is still stored.
    m_pages.websiteGetRequest->hide();
    line->addWidget(m_pages.websiteGetRequest);
    // textEdited reports user typing but not setText(), so filling the page starts no icon search.
    // The check box signal below has no such distinction and also fires when fill() changes the
    // state.
    connect(m_pages.websiteUrl, &QLineEdit::textEdited, this, &SystemActionPages::webUrlChanged);
    connect(m_pages.websiteGetRequest, &QCheckBox::stateChanged, this, &SystemActionPages::webCheckStateChanged);

    m_pages.open = page(parent, &layout);
    line = row(layout);
    line->addWidget(caption(translated("AppOrFile_", "应用/文件："), m_pages.open));
    m_pages.openPath = new VTDropTextEdit(m_pages.open);
    m_pages.openPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages.openPath->setFixedHeight(24);
    line->addWidget(m_pages.openPath, 1);
    m_pages.openFolderButton = new QPushButton(m_pages.open);
    m_pages.openFolderButton->setObjectName(QStringLiteral("openFolderSelectButton"));
    m_pages.openFolderButton->setFixedSize(24, 24);
    m_pages.openFolderButton->setToolTip(translated("SelectDir", "选择文件夹"));
    m_pages.openFileButton = new QPushButton(m_pages.open);
    m_pages.openFileButton->setObjectName(QStringLiteral("openFileSelectButton"));
    m_pages.openFileButton->setFixedSize(24, 24);
    m_pages.openFileButton->setToolTip(translated("SelectFile", "选择文件"));
    line->addWidget(m_pages.openFolderButton);
    line->addWidget(m_pages.openFileButton);
    // QTextEdit has no signal limited to user edits: textChanged also fires for setPlainText().
    // The choosers rely on that to pass on their result, and filePathChanged() has to check the
    // filling flag because of it.
    connect(m_pages.openPath, &QTextEdit::textChanged, this, [this] { filePathChanged(m_pages.openPath); });
    connect(m_pages.openFolderButton, &QPushButton::clicked, this, &SystemActionPages::selectDir);
    connect(m_pages.openFileButton, &QPushButton::clicked, this, &SystemActionPages::selectFile);
    line = row(layout);
    QLabel* argumentsCaption = caption(translated("Arguments_", "参数："), m_pages.open);
    m_pages.openArguments = new QLineEdit(m_pages.open);
    m_pages.openArguments->setPlaceholderText(QStringLiteral(" -arguments1  -arguments2"));
    line->addWidget(argumentsCaption);
    line->addWidget(m_pages.openArguments);
    // Caption and field are hidden together, and both would have to be shown again together. The
    // field keeps its place in fill() and its connection meanwhile.
    argumentsCaption->hide();
    m_pages.openArguments->hide();
    connect(
        m_pages.openArguments, &QLineEdit::textEdited, this, &SystemActionPages::openArgumentsLineEditContentChanged);
}

void SystemActionPages::buildTextAndPasswordPages(QWidget* parent)
{
    QVBoxLayout* layout = nullptr;

    m_pages.text = page(parent, &layout);
    layout->setAlignment(Qt::AlignTop);
    QHBoxLayout* line = row(layout);
    line->addWidget(caption(translated("Text_", "文本："), m_pages.text));
    m_pages.textField = new QTextEdit(m_pages.text);
    m_pages.textField->setPlaceholderText(translated("TextPlaceholderText", "在此处添加文本。"));
    m_pages.textField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    line->addWidget(m_pages.textField);
    line = row(layout);
    line->addStretch();
    // The counter shows the same limit that updateCounter() applies when it stores the text, so
    // both take it from kTextLimit.
    m_pages.textCounter = counter(kTextLimit, m_pages.text);
    line->addWidget(m_pages.textCounter);
    line = row(layout);
    line->addWidget(caption(QString(), m_pages.text));
    auto* boxes = new QVBoxLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    line->addLayout(boxes);
    m_pages.textEnter = checkBox(translated("TextEnter", "在发出信息后按“回车”键"), m_pages.text);
    m_pages.textCopyAndPaste = checkBox(translated("UseCopyAndPaste", "使用复制粘贴的方式输入"), m_pages.text);
    boxes->addWidget(m_pages.textEnter);
    boxes->addWidget(m_pages.textCopyAndPaste);
    // Runs for typing and for setPlainText() alike, so the counter follows the field in both
    // cases.
    connect(m_pages.textField, &QTextEdit::textChanged, this, &SystemActionPages::textEditContentChanged);
    connect(m_pages.textEnter, &QCheckBox::stateChanged, this, &SystemActionPages::textCheckStateChanged);
    connect(m_pages.textCopyAndPaste, &QCheckBox::stateChanged, this, &SystemActionPages::useCopyAndPasteStateChanged);

    m_pages.password = page(parent, &layout);
    line = row(layout);
    line->addWidget(caption(translated("Password_", "密码："), m_pages.password));
    auto* frame = new QFrame(m_pages.password);
    frame->setObjectName(QStringLiteral("passwordframe"));
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_pages.passwordField = new QLineEdit(frame);
    m_pages.passwordField->setFixedHeight(24);
    m_pages.passwordField->setPlaceholderText(translated("PasswordPlaceholderText", "在此处输入密码。"));
    m_pages.passwordField->setContextMenuPolicy(Qt::NoContextMenu);
    m_pages.passwordField->setEchoMode(QLineEdit::Password);
    // Input methods are switched off for this field, so composed text does not reach it through
    // them; the validator below limits what can still be typed or pasted.
    m_pages.passwordField->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The rule is matched against the whole text: 32 characters, none of them from U+4E00 to
    // U+9FA5. A shorter text counts as unfinished rather than wrong, so an 8-character password
    // can be typed and is stored; a 33rd character is refused.
    m_pages.passwordField->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\\x{4E00}-\\x{9FA5}]{32}")), m_pages.passwordField));
    m_pages.passwordEye = new QLabel(frame);
    m_pages.passwordEye->setFixedSize(24, 24);
    m_pages.passwordEye->setPixmap(QPixmap(QStringLiteral(":/images/password_show.png")));
    // A QLabel has no signals for the pointer entering or leaving it, so eventFilter() watches the
    // eye for them.
    m_pages.passwordEye->installEventFilter(this);
    frameLayout->addWidget(m_pages.passwordField);
    frameLayout->addWidget(m_pages.passwordEye);
    line->addWidget(frame);
    line = row(layout);
    line->addWidget(caption(QString(), m_pages.password));
    // The variable is reused for the second column of boxes. The text page's column is already
    // owned by its row and is not affected.
    boxes = new QVBoxLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    line->addLayout(boxes);
    m_pages.passwordEnter = checkBox(translated("PasswordEnter", "自动输入“回车”键"), m_pages.password);
    m_pages.passwordCopyAndPaste = checkBox(translated("UseCopyAndPaste", "使用复制粘贴的方式输入"), m_pages.password);
    boxes->addWidget(m_pages.passwordEnter);
    // The edition decides whether the copy-and-paste box is offered. It is created either way,
    // because fill() sets it without asking; without the flag it is hidden and stays out of the
    // layout, so it takes up no room.
    if (!EditionCatalogue::instance().flag(
            VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("passwordCopyAndPaste")))
        m_pages.passwordCopyAndPaste->hide();
    else
        boxes->addWidget(m_pages.passwordCopyAndPaste);
    connect(m_pages.passwordField, &QLineEdit::textEdited, this, &SystemActionPages::passwordLineEditContentChanged);
    // Both pages share these two slots, since the text and the password action store their boxes
    // under the same setting names.
    connect(m_pages.passwordEnter, &QCheckBox::stateChanged, this, &SystemActionPages::textCheckStateChanged);
    connect(
        m_pages.passwordCopyAndPaste, &QCheckBox::stateChanged, this, &SystemActionPages::useCopyAndPasteStateChanged);
}

void SystemActionPages::buildUdpAndSoundPages(QWidget* parent)
{
    QVBoxLayout* layout = nullptr;

    m_pages.udp = page(parent, &layout);
    QHBoxLayout* line = row(layout);
    line->addWidget(caption(translated("IPAddress_", "IP地址："), m_pages.udp));
    m_pages.udpAddress = new QLineEdit(m_pages.udp);
    // Three numbers from 0 to 255, each followed by a dot, then a fourth. While typing, "25" is an
    // unfinished address and may stand, but "256" is refused because no dot can follow and no
    // number fits. A leading zero as in "01" does not fit either.
    m_pages.udpAddress->setValidator(new QRegularExpressionValidator(
        QRegularExpression(
            QStringLiteral("((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)")),
        m_pages.udpAddress));
    line->addWidget(m_pages.udpAddress);
    line = row(layout);
    line->addWidget(caption(translated("Port_", "端口："), m_pages.udp));
    m_pages.udpPort = new QLineEdit(m_pages.udp);
    // One to five digits. An empty field counts as unfinished and is therefore accepted and stored
    // too; the port is kept as text, not as a number.
    m_pages.udpPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,5}")), m_pages.udpPort));
    line->addWidget(m_pages.udpPort);
    line = row(layout);
    line->addWidget(caption(translated("Data_", "数据："), m_pages.udp));
    m_pages.udpPacket = new VTTextEdit(m_pages.udp);
    line->addWidget(m_pages.udpPacket);
    line = row(layout);
    line->addStretch();
    m_pages.udpCounter = counter(kPacketLimit, m_pages.udp);
    line->addWidget(m_pages.udpCounter);
    connect(m_pages.udpAddress, &QLineEdit::textEdited, this, &SystemActionPages::networkIPChanged);
    connect(m_pages.udpPort, &QLineEdit::textEdited, this, &SystemActionPages::networkPortChanged);
    connect(m_pages.udpPacket, &QTextEdit::textChanged, this, &SystemActionPages::networkPacketChanged);

    m_pages.soundboard = page(parent, &layout);
    line = row(layout);
    line->addWidget(caption(translated("File_", "文件："), m_pages.soundboard));
    m_pages.soundPath = new VTDropTextEdit(m_pages.soundboard);
    m_pages.soundPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages.soundPath->setFixedHeight(24);
    connect(m_pages.soundPath, &QTextEdit::textChanged, this, [this] { filePathChanged(m_pages.soundPath); });
    // The endings named here repeat those in the filter of selectAudioFile(); a change to one list
    // needs the same change in the other.
    m_pages.soundPath->setToolTip(translated("SupportedFileFormats_", "支持的文件格式：")
        + QStringLiteral("mp3, wav, mp4, m4a, m4b, m4p, mov, aiff, flac"));
    line->addWidget(m_pages.soundPath, 1);
    m_pages.soundFileButton = new QPushButton(m_pages.soundboard);
    m_pages.soundFileButton->setObjectName(QStringLiteral("audioFileSelectButton"));
    m_pages.soundFileButton->setFixedSize(24, 24);
    m_pages.soundFileButton->setToolTip(translated("SelectAudioFile", "选择音频文件"));
    line->addWidget(m_pages.soundFileButton);
    line = row(layout);
    line->addWidget(caption(translated("Operation_", "操作："), m_pages.soundboard));
    m_pages.soundPlayType = new AudioPlayTypeSelectButton(m_pages.soundboard);
    m_pages.soundPlayType->setFixedHeight(24);
    line->addWidget(m_pages.soundPlayType);
    line = row(layout);
    line->addWidget(caption(translated("Volume_", "音量："), m_pages.soundboard));
    m_pages.soundVolume = new QSlider(Qt::Horizontal, m_pages.soundboard);
    m_pages.soundVolume->setFixedHeight(24);
    // volumeChanged() divides by this maximum to get a share between 0 and 1, so it must not be
    // zero. The stored setting is the slider's own value, which ties saved volumes to this range.
    m_pages.soundVolume->setRange(0, 100);
    m_pages.soundVolume->setSingleStep(10);
    line->addWidget(m_pages.soundVolume);
    line = row(layout);
    line->addWidget(caption(translated("Output_", "输出："), m_pages.soundboard));
    m_pages.soundOutput = new AudioOutputDeviceSelectButton(m_pages.soundboard);
    m_pages.soundOutput->setFixedHeight(24);
    line->addWidget(m_pages.soundOutput);
    connect(m_pages.soundFileButton, &QPushButton::clicked, this, &SystemActionPages::selectAudioFile);
    connect(m_pages.soundPlayType, &AudioPlayTypeSelectButton::audioPlayTypeChanged, this,
        &SystemActionPages::audioPlayTypeChanged);
    // valueChanged also fires while the slider is being dragged, so the volume is applied and
    // written at each step of the drag.
    connect(m_pages.soundVolume, &QSlider::valueChanged, this, &SystemActionPages::volumeChanged);
    connect(m_pages.soundOutput, &AudioOutputDeviceSelectButton::audioOutputDeviceChanged, this,
        &SystemActionPages::audioOutputDeviceChanged);
}

// Hides the pages themselves and leaves their contents as they are; the next fill() overwrites
// what it needs.
void SystemActionPages::hideAll()
{
    for (QWidget* page :
        {m_pages.website, m_pages.open, m_pages.text, m_pages.password, m_pages.udp, m_pages.soundboard})
        page->hide();
}

// Expects a tile that is not null, as its model is read at once. The website, open, UDP and sound
// identifiers must match exactly, while for text and password a matching ending is enough.
void SystemActionPages::fill(VTActionCanvasLabel* tile, const QString& shortUuid)
{
    const QString uuid = vt::actions::fromShortForm(shortUuid);
    // A copy taken before any widget changes, so values read further down are the ones stored when
    // filling began, even if a slot writes a setting in between.
    const QJsonObject settings = tile->model().settings();
    const auto text = [&](const char* key) {
        return ActionSettingsSchema::value(uuid, settings, QString::fromLatin1(key)).toString();
    };
    const auto flag = [&](const char* key) {
        return ActionSettingsSchema::value(uuid, settings, QString::fromLatin1(key)).toBool();
    };
    // Has to be raised before the first widget is touched: setPlainText() and setChecked() fire
    // the same signals as the user's edits, and filePathChanged() would otherwise replace title
    // and picture when a key is merely selected.
    m_key.setFilling(true);
    if (shortUuid == QLatin1String("system.website")) {
        // The box and the setting are opposites: a stored openInBrowser of true leaves the box
        // clear, and webCheckStateChanged() turns a clear box back into true.
        m_pages.websiteGetRequest->setChecked(!flag("openInBrowser"));
        m_pages.websiteUrl->setText(text("path"));
        m_pages.website->show();
    } else if (shortUuid == QLatin1String("system.open")) {
        m_pages.openPath->setPlainText(text("path"));
        m_pages.openArguments->setText(text("appArguments"));
        m_pages.open->show();
    } else if (shortUuid.endsWith(QLatin1String("system.text"))) {
        m_pages.textField->setPlainText(text("pastedText"));
        m_pages.textCounter->setText(
            QStringLiteral("%1 / %2").arg(m_pages.textField->toPlainText().size()).arg(kTextLimit));
        m_pages.textEnter->setChecked(flag("isSendingEnter"));
        m_pages.textCopyAndPaste->setChecked(flag("useCopyAndPaste"));
        m_pages.text->show();
    } else if (shortUuid.endsWith(QLatin1String("system.password"))) {
        // Masks the field again before the password goes in, in case the last echo mode set by the
        // eye was the readable one.
        m_pages.passwordField->setEchoMode(QLineEdit::Password);
        m_pages.passwordField->setText(text("pastedText"));
        m_pages.passwordEnter->setChecked(flag("isSendingEnter"));
        m_pages.passwordCopyAndPaste->setChecked(flag("useCopyAndPaste"));
        m_pages.password->show();
    } else if (shortUuid == QLatin1String("network.udp")) {
        m_pages.udpAddress->setText(text("networkIP"));
        m_pages.udpPort->setText(text("networkPort"));
        m_pages.udpPacket->setPlainText(text("networkPacket"));
        m_pages.udpCounter->setText(
            QStringLiteral("%1 / %2").arg(m_pages.udpPacket->toPlainText().size()).arg(kPacketLimit));
        m_pages.udp->show();
    } else if (shortUuid == QLatin1String("soundboard.playaudio")) {
        m_pages.soundPath->setPlainText(text("path"));
        m_pages.soundPlayType->setCurrentIndex(
            ActionSettingsSchema::value(uuid, settings, QStringLiteral("actionType")).toInt());
        m_pages.soundVolume->setValue(ActionSettingsSchema::value(uuid, settings, QStringLiteral("volume")).toInt());
        m_pages.soundboard->show();
        // Path, play type and volume are in place by now, so the flag can drop early for the
        // output alone, whose change is meant to be stored.
        m_key.setFilling(false);
        // An output that no longer exists (or none stored yet) becomes the default output, which is stored.
        m_pages.soundOutput->setCurrentDevice(text("outputType"));
    }
    // Reached by all branches. For the sound page the flag is already down, and for an identifier
    // that matches none it drops without a page having been shown.
    m_key.setFilling(false);
}

void SystemActionPages::webUrlChanged(const QString& newUrl)
{
    // A false result from writeSetting() also ends the icon search, so no request goes out for an
    // edit that was not taken.
    if (!m_key.writeSetting(QStringLiteral("path"), newUrl))
        return;
    const QUrl url(newUrl, QUrl::TolerantMode);
    if (!url.isValid())
        return;
    // With a scheme, a text yields its host, and the search starts at the site's front page. A
    // text such as "shop/item" parses as a bare path with an empty host and is searched as typed.
    // The empty second argument says that no scheme has been tried yet.
    const QString host = url.host(QUrl::FullyDecoded);
    m_key.imageWell()->tryToGetWebUrlIconUseLink(host.isEmpty() ? newUrl : host, QString());
}

void SystemActionPages::webCheckStateChanged(int checkState)
{
    // State 0 is the clear box, which means opening in the browser.
    m_key.writeSetting(QStringLiteral("openInBrowser"), checkState == 0);
}

void SystemActionPages::openArgumentsLineEditContentChanged(const QString& arguments)
{
    m_key.writeSetting(QStringLiteral("appArguments"), arguments);
}

void SystemActionPages::updateCounter(QTextEdit* field, QLabel* counterLabel, int limit, const char* settingName)
{
    // Keeps at most the first "limit" characters: with 520 typed and a limit of 500, the label
    // reads "500 / 500" and 500 are stored. The field's own text is not changed here. QString
    // counts UTF-16 units, so a character outside the basic plane, such as many emoji, counts as
    // two.
    const QString kept = field->toPlainText().left(limit);
    counterLabel->setText(QStringLiteral("%1 / %2").arg(kept.size()).arg(limit));
    m_key.writeSetting(QString::fromLatin1(settingName), kept);
}

void SystemActionPages::textEditContentChanged()
{
    updateCounter(m_pages.textField, m_pages.textCounter, kTextLimit, "pastedText");
}

void SystemActionPages::passwordLineEditContentChanged(const QString& password)
{
    // Only a text the field's rule accepts is stored; the value itself never reaches the log.
    if (!accepts(m_pages.passwordField, password))
        return;
    m_key.writeSetting(QStringLiteral("pastedText"), password);
}

void SystemActionPages::textCheckStateChanged(int state)
{
    m_key.writeSetting(QStringLiteral("isSendingEnter"), state != 0);
}

void SystemActionPages::useCopyAndPasteStateChanged(int state)
{
    m_key.writeSetting(QStringLiteral("useCopyAndPaste"), state != 0);
}

void SystemActionPages::networkIPChanged(const QString& text)
{
    // Unfinished addresses such as "192.168." pass and are stored as they grow. The check repeats
    // the field's own rule because this slot is public and can be called with a text that never
    // went through the field.
    if (!accepts(m_pages.udpAddress, text))
        return;
    m_key.writeSetting(QStringLiteral("networkIP"), text);
}

void SystemActionPages::networkPortChanged(const QString& port)
{
    // Same rule as for the address: unfinished passes, a letter or a sixth digit does not.
    if (!accepts(m_pages.udpPort, port))
        return;
    m_key.writeSetting(QStringLiteral("networkPort"), port);
}

void SystemActionPages::networkPacketChanged()
{
    updateCounter(m_pages.udpPacket, m_pages.udpCounter, kPacketLimit, "networkPacket");
}

bool SystemActionPages::eventFilter(QObject* watched, QEvent* event)
{
    // Switches the echo mode as the pointer enters and leaves the eye. The event is then handed on
    // to the base class and not swallowed, so the label still handles it in the usual way.
    if (watched == m_pages.passwordEye) {
        if (event->type() == QEvent::Enter)
            m_pages.passwordField->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::Leave)
            m_pages.passwordField->setEchoMode(QLineEdit::Password);
    }
    return QObject::eventFilter(watched, event);
}

void SystemActionPages::audioPlayTypeChanged(int actionType)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    // The sound is stopped before the new play type is written, so nothing started under the old
    // type is still running when the new one takes effect.
    tile->stopOwnSound();
    m_key.writeSetting(QStringLiteral("actionType"), actionType);
}

void SystemActionPages::volumeChanged(int volume)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    // Unlike a change of type or output, a new volume does not stop the sound. With the slider at
    // 70 the tile gets 0.7, while the setting stores 70.
    tile->setOwnSoundVolume(double(volume) / double(m_pages.soundVolume->maximum()));
    m_key.writeSetting(QStringLiteral("volume"), volume);
}

void SystemActionPages::audioOutputDeviceChanged(const AudioOutputDevice& device)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    tile->stopOwnSound();
    // The device is stored by its description, the same text fill() later passes to
    // setCurrentDevice() to find it again.
    m_key.writeSetting(QStringLiteral("outputType"), device.description);
}

void SystemActionPages::selectAudioFile()
{
    const QString path = InspectorFileChooser::openFile(nullptr, translated("SelectAudioFile", "选择音频文件"),
        Utilities::getSelectAudioFilePath(),
        translated("Audio", "音频") + QStringLiteral(" ( *.mp3 *.wav *.mp4 *.m4a *.m4b *.m4p *.mov *.aiff *.flac )"));
    // The tile is looked up after the chooser has closed, so the file goes to the key being edited
    // then, and nothing happens if there is none.
    VTActionCanvasLabel* tile = m_key.tile();
    if (path.isEmpty() || !tile)
        return;
    tile->stopOwnSound();
    const FileInformation record = VTActionCanvasLabel::getFileInformation(path);
    tile->setFileInformation(record);
    Utilities::saveSelectAudioFilePath(record.folderPath);
    // Title and file information are set here as well as in filePathChanged(), because that method
    // returns early when the chosen path equals the stored one. Picking the same file again thus
    // still restores its name as the title.
    m_titleEdit->setPlainText(record.baseName);
    // Must come last: it fires textChanged, and filePathChanged() then writes the path setting,
    // which this method does not do itself.
    m_pages.soundPath->setPlainText(path);
}

// The common end of the path fields. The sender is recognised by comparing pointers, and the steps
// run just for a real change made outside fill().
void SystemActionPages::filePathChanged(const QObject* field)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile || m_key.isFilling())
        return;
    const bool openPage = field == m_pages.openPath;
    if (!openPage && field != m_pages.soundPath)
        return;
    const QString path = (openPage ? m_pages.openPath : m_pages.soundPath)->toPlainText();
    // textChanged can fire without a new text, for example on a change of formatting. Comparing
    // with the stored path keeps such a signal from overwriting a title or picture the user has
    // set since.
    if (path == ActionSettingsSchema::readString(tile->model().settings(), QStringLiteral("path")))
        return;
    if (!openPage)
        tile->stopOwnSound();
    // An emptied field is a change too and goes through the same steps with an empty path.
    const FileInformation record = VTActionCanvasLabel::getFileInformation(path);
    tile->setFileInformation(record);
    Utilities::saveOpenFilePath(record.folderPath);
    // A sound key keeps its picture; for the open action the picture follows the file.
    if (openPage)
        tile->setImage(openActionImage(tile, record));
    m_titleEdit->setPlainText(record.baseName);
    m_key.writeSetting(QStringLiteral("path"), path);
}

// Returns the name to store as the tile's image, not a full path. A file without an icon gets the
// built-in launch picture; otherwise the icon is saved under a new custom name in the tile's
// profile.
QString SystemActionPages::openActionImage(VTActionCanvasLabel* tile, const FileInformation& record)
{
    if (record.icon.isNull())
        return QStringLiteral("Images/btn_launch");
    const QString name
        = VTProfileManager::instance()->getCustomImagesName(tile->model().profilePath, QStringLiteral("png"));
    const QString target = tile->getCustomImagesAbsolutePath(name);
    // QImage and QPixmap do not create folders when saving, so the target's folder is made first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!record.icon.save(target, "PNG", 100))
        qWarning().noquote() << "Open action: the file's icon could not be saved at" << target;
    return name;
}

void SystemActionPages::selectDir()
{
    const QString folder = InspectorFileChooser::openFolder(
        nullptr, translated("SelectDir", "选择文件夹"), Utilities::getOpenFilePath());
    // Setting the field is enough: its textChanged signal leads to filePathChanged(), which stores
    // the path and updates title, picture and last used folder. A cancelled chooser returns an
    // empty path and leaves the field alone.
    if (!folder.isEmpty() && m_key.tile())
        m_pages.openPath->setPlainText(folder);
}

void SystemActionPages::selectFile()
{
    // Double semicolons separate the entries of a Qt file filter, and the first entry is the one
    // for all files.
    const QString filter = translated("AllFile", "所有文件") + QStringLiteral("(* *.url);;")
        + translated("App", "应用程序") + QStringLiteral(" (*.exe);;") + translated("Shortcut", "快捷方式")
        + QStringLiteral(" (*.lnk)");
    const QString path = InspectorFileChooser::openFile(
        nullptr, translated("SelectFile", "选择文件"), Utilities::getOpenFilePath(), filter);
    if (!path.isEmpty() && m_key.tile())
        m_pages.openPath->setPlainText(path);
}
