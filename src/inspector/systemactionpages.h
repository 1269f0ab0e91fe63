#pragma once

#include <QObject>
#include <QString>

class AudioOutputDeviceSelectButton;
struct AudioOutputDevice;
class AudioPlayTypeSelectButton;
class EditedKey;
class FileInformation;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;
class QWidget;
class VTActionCanvasLabel;

// The settings pages of the website, open, text, password, UDP and sound actions: built once, filled from the
// edited action's Settings, and every user edit written back at once through the edited key.
class SystemActionPages : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        QWidget* website = nullptr;
        QLineEdit* websiteUrl = nullptr;
        QCheckBox* websiteGetRequest = nullptr;
        QWidget* open = nullptr;
        QTextEdit* openPath = nullptr;
        QPushButton* openFolderButton = nullptr;
        QPushButton* openFileButton = nullptr;
        QLineEdit* openArguments = nullptr;
        QWidget* text = nullptr;
        QTextEdit* textField = nullptr;
        QLabel* textCounter = nullptr;
        QCheckBox* textEnter = nullptr;
        QCheckBox* textCopyAndPaste = nullptr;
        QWidget* password = nullptr;
        QLineEdit* passwordField = nullptr;
        QLabel* passwordEye = nullptr;
        QCheckBox* passwordEnter = nullptr;
        QCheckBox* passwordCopyAndPaste = nullptr;
        QWidget* udp = nullptr;
        QLineEdit* udpAddress = nullptr;
        QLineEdit* udpPort = nullptr;
        QTextEdit* udpPacket = nullptr;
        QLabel* udpCounter = nullptr;
        QWidget* soundboard = nullptr;
        QTextEdit* soundPath = nullptr;
        QPushButton* soundFileButton = nullptr;
        AudioPlayTypeSelectButton* soundPlayType = nullptr;
        QSlider* soundVolume = nullptr;
        AudioOutputDeviceSelectButton* soundOutput = nullptr;
    };
    static constexpr int kTextLimit = 500;
    static constexpr int kPacketLimit = 256;

    // Builds the pages, hidden, under the parent. A chosen file's name becomes the title in the title field.
    SystemActionPages(EditedKey& key, QTextEdit* titleEdit, QWidget* parent);

    const Widgets& widgets() const { return m_pages; }
    // Fills and shows the page of the action (by its short identifier); nothing for any other.
    void fill(VTActionCanvasLabel* tile, const QString& shortUuid);
    void hideAll();

    void webUrlChanged(const QString& newUrl);
    void webCheckStateChanged(int checkState);
    void openArgumentsLineEditContentChanged(const QString& arguments);
    void textEditContentChanged();
    void passwordLineEditContentChanged(const QString& password);
    void textCheckStateChanged(int state);
    void useCopyAndPasteStateChanged(int state);
    void networkIPChanged(const QString& text);
    void networkPortChanged(const QString& port);
    void networkPacketChanged();
    void audioPlayTypeChanged(int actionType);
    void volumeChanged(int volume);
    void audioOutputDeviceChanged(const AudioOutputDevice& device);
    void selectAudioFile();
    // A path typed or dropped into the open page's or the sound page's field; any other field is ignored.
    void filePathChanged(const QObject* field);
    void selectDir();
    void selectFile();

protected:
    // Shows the password while the pointer rests on the eye.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWebsiteAndOpenPages(QWidget* parent);
    void buildTextAndPasswordPages(QWidget* parent);
    void buildUdpAndSoundPages(QWidget* parent);
    void updateCounter(QTextEdit* field, QLabel* counter, int limit, const char* settingName);
    static QString openActionImage(VTActionCanvasLabel* tile, const FileInformation& record);

    EditedKey& m_key;
    QTextEdit* m_titleEdit = nullptr;
    Widgets m_pages;
};
