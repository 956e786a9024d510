/*
 * Turns the [About] group of an INI file into the About window's two links and its system
 * information program, and turns a link into the label's rich text. readAboutSettings reads each
 * link's text and target through readLink, and linkTarget turns a target as written into a URL.
 * linkLabelText makes the label's HTML from the result, shown without a link where the target is
 * invalid.
 */
#include "about/AboutSettings.h"

#include "about/AboutTexts.h"
#include "common/ProgramDocuments.h"

#include <QDir>
#include <QSettings>

namespace {
// A text value; QSettings reads an unquoted value with commas as a list.
QString iniText(const QSettings &ini, const QString &key) {
    const QVariant value = ini.value(key);
    return value.typeId() == QMetaType::QStringList
               ? value.toStringList().join(QStringLiteral(", "))
               : value.toString();
}

AboutLink readLink(const QSettings &ini, const QString &prefix, const QString &defaultText,
                   const QUrl &defaultTarget) {
    const QString text = iniText(ini, prefix + QStringLiteral("Text")).trimmed();
    const QString target = iniText(ini, prefix + QStringLiteral("Target")).trimmed();
    // Neither key set: the default text and the documents target apply. Any key set replaces both
    // defaults.
    if (text.isEmpty() && target.isEmpty())
        return {defaultText, defaultTarget};
    // Only a target set: the target as written is shown as the text. Only a text set: linkTarget
    // gets an empty string, so the URL is invalid and the text shows without a link.
    return {text.isEmpty() ? target : text, linkTarget(target)};
}
} // namespace

AboutSettings readAboutSettings(const QString &iniPath, const QString &documentsFolder) {
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("About"));
    const QDir documents(documentsFolder);
    AboutSettings settings;
    settings.mail =
        readLink(ini, QStringLiteral("Mail"), QString::fromUtf8(AboutTexts::defaultMailText),
                 QUrl::fromLocalFile(clerkGuidePath(documents.absolutePath())));
    settings.web =
        readLink(ini, QStringLiteral("Web"), QString::fromUtf8(AboutTexts::defaultWebText),
                 QUrl::fromLocalFile(documents.absolutePath() + QLatin1Char('/')));
    // Empty when the key is missing.
    settings.systemInfoProgram = iniText(ini, QStringLiteral("SystemInfo")).trimmed();
    return settings;
}

QUrl linkTarget(const QString &text) {
    if (text.isEmpty())
        return {};
    // Backslashes become slashes before the check, so a native absolute path becomes a file URL.
    if (QDir::isAbsolutePath(QDir::fromNativeSeparators(text)))
        return QUrl::fromLocalFile(QDir::fromNativeSeparators(text));
    QUrl url(text, QUrl::StrictMode);
    // No scheme and an '@' are taken as a mail address and get the mailto scheme.
    if (url.scheme().isEmpty() && text.contains(QLatin1Char('@')))
        url = QUrl(QStringLiteral("mailto:") + text, QUrl::StrictMode);
    // Anything still without a scheme, e.g. a relative path such as "docs/guide.pdf", gives an
    // invalid URL, and the link shows as plain text.
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

QString linkLabelText(const AboutLink &link) {
    const QString text = link.text.toHtmlEscaped();
    if (!link.target.isValid())
        return text;
    // The encoded target is escaped as well, so quotes or ampersands in it cannot break the href
    // attribute.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(QString::fromUtf8(link.target.toEncoded()).toHtmlEscaped(), text);
}
