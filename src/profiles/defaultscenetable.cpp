#include "profiles/defaultscenetable.h"

#include <QHash>

namespace {

const QString kBrandEdition = QStringLiteral("VOSKAR_DECK");

// The folders of the editions whose language follows the general rule, with "%1" for the language code.
const QHash<QString, QStringList>& generalRows()
{
    static const QHash<QString, QStringList> rows {
        {QStringLiteral("Corvel"),
            {"L714/%1", "L714V2/%1", "L714S/%1", "L719/%1", "L583D/%1", "L046D/%1", "RV50/%1", "RV50E/%1", "RV50V25/%1",
                "L714RV70/%1", "VL_K380/%1"}},
        {QStringLiteral("EVAQ"), {"EVAQ_JX42/%1"}},
        {QStringLiteral("Kelv"), {"NoduraVision01/%1", "NoduraVision02/%1"}},
        {QStringLiteral("TULMO"), {"TRV60E/%1", "TRV94/%1", "TRV21E/%1"}},
        {QStringLiteral("lurano"), {"TQ9/%1"}},
        {QStringLiteral("KULDRO"), {"QM-617/%1", "QM-6184/%1"}},
        {QStringLiteral("Coldmere"), {"PV-480/%1"}},
        {QStringLiteral("Sumitral"), {"RB48/%1", "WM07/%1", "RB72/%1"}},
        {QStringLiteral("VelkL719TC"), {"VelkL719TC/%1"}},
        {QStringLiteral("Zephlume"), {"OrbilaneOne/%1"}},
        {QStringLiteral("vantorl719"), {"vantorl719/%1"}},
        {QStringLiteral("SorVin-Kandrel"), {"GRVTLPNX/%1"}},
        {QStringLiteral("PRUVANT"), {"PRUVANT/%1"}},
        {QStringLiteral("TULMO_Test"), {"TULMO_Test/TRV21/%1", "TULMO_Test/TRV27/%1", "TULMO_Test/TRV28/%1"}},
        {QStringLiteral("VantorJN-1"), {"JN-1/%1"}},
        {QStringLiteral("VantorR-461"), {"R-461/%1"}},
        {QStringLiteral("VANTOR_JN6IN1"), {"JN6IN1/%1", "JN6IN1-1/%1", "JN-1/%1", "JN-2/%1"}},
        {QStringLiteral("VANTOR_Quorel"), {"Quorel/%1"}},
        {QStringLiteral("TALDO"), {"Tapfleet/%1", "TapfleetV2/%1", "TapfleetKB/%1"}},
    };
    return rows;
}

QStringList withLanguage(const QStringList& patterns, const QString& language)
{
    QStringList folders;
    for (const QString& pattern : patterns)
        folders.append(pattern.arg(language));
    return folders;
}

} // namespace

QStringList DefaultSceneTable::archiveNames(const QString& edition, Run run)
{
    if (edition == kBrandEdition) {
        return {"Information Panel.derozereveProfile", "Go to webpage.derozereveProfile",
            "Windows Controller.derozereveProfile", "Mac Controller.derozereveProfile",
            "Media Controllers.derozereveProfile"};
    }
    QStringList names {"KELVANE.vantorProfile", "WINDOWS 控制.vantorProfile", "Windows Controller.vantorProfile",
        "Mac控制.vantorProfile", "常用网站.vantorProfile", "Favorite Web.vantorProfile",
        "Favorite Websites.vantorProfile", "信息看板.vantorProfile", "Info. Board.vantorProfile",
        "Touchbar.vantorProfile", "音乐控制台.vantorProfile", "Music Console.vantorProfile",
        "直播 OBS 控制.vantorProfile", "OBS.vantorProfile", "OBS Live Stream.vantorProfile", "Word.vantorProfile",
        "Photoshop.vantorProfile", "画图.vantorProfile", "Windowspaint.vantorProfile"};
    if (run == Run::FirstInstallation)
        names.append(QStringLiteral("LOL.vantorProfile"));
    return names;
}

QStringList DefaultSceneTable::folders(const QString& edition, int languageIndex, Run run)
{
    const QString language = languageIndex == 0 ? QStringLiteral("zh") : QStringLiteral("en");
    if (run == Run::RV50)
        return edition == QLatin1String("Corvel") ? QStringList {QStringLiteral("RV50/") + language} : QStringList();
    if (edition == kBrandEdition)
        return {"WQ362/ko", "WQ529/ko", "WQ74K8/ko", "WQ35H6/ko"};
    if (edition == QLatin1String("ZORI"))
        return {"ZORI-STREAM/ja"};
    if (edition == QLatin1String("TORVEK"))
        return {languageIndex == 1 ? QStringLiteral("HL270/en") : QStringLiteral("HL270/pl")};
    if (edition == QLatin1String("VQR-ONE"))
        return {"VQR-ONE/en", "VQR-TWO/en"};
    if (edition == QLatin1String("TULMO_ru"))
        return {"TRV60R/ru", "TRV94/ru", "TRV21R/ru"};
    if (edition == QLatin1String("Talvoreq"))
        return {};
    if (edition == QLatin1String("TULMO_zh_CN")) {
        if (languageIndex == 0)
            return {"TRV60/zh", "TRV94/zh", "TRV21/zh"};
        if (languageIndex == 1)
            return {"TRV60/zh_HK", "TRV94/zh_HK", "TRV21/zh_HK"};
        return {};
    }
    if (edition == QLatin1String("TAMBRO"))
        return {language == QLatin1String("en") ? QStringLiteral("VYR-Q-470/ko") : QStringLiteral("VYR-Q-470/zh")};
    return withLanguage(generalRows().value(edition), language);
}
