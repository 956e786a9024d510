/*
 * Builds the About dialog from AboutSettings: labels, two link labels, pictures, an etched
 * separator and the OK and system information buttons. All of them are placed in twips through
 * FittedLayout. The dialog is sized and placed at its designed spot, and headings too wide for
 * their box are widened. Form_Load then fills in the caption, title and version. Link activation
 * goes through openLink to the desktop services, and the system information button hands the
 * sources to StartSysInfo. Failures in either are reported through the shared UserMessages.
 */
#include "about/frmAbout.h"

#include "about/AboutTexts.h"
#include "about/ProgramIcon.h"
#include "common/UserMessages.h"
#include "core/Version.h"
#include "widgets/FittedLayout.h"
#include "widgets/LinkLabel.h"
#include "widgets/ScreenFit.h"
#include "widgets/Twips.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {
QString text(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// Line1: a grey line with a white one below it, two pixels wide, so that the separator looks
// cut into the window.
class EtchedLine : public QWidget {
public:
    EtchedLine(const FittedLayout &layout, QWidget *parent)
        : QWidget(parent)
        , grey_{layout.twips(90), layout.twips(2445), layout.twips(5654)}
        , whiteLeft_(layout.twips(105))
        , whiteY_(std::max(layout.twips(2460), grey_.y + 1)) {
        // E.g. with grey_.y 163 and whiteY_ 164, the widget is 3 pixels tall: the grey row, then
        // two white rows.
        setGeometry(grey_.left, grey_.y, grey_.right - grey_.left + 1, whiteY_ - grey_.y + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(0, 0, grey_.right - grey_.left + 1, 1, QColor(0x80, 0x80, 0x80));
        // Coordinates are local to the widget, so the white line's offsets subtract the grey
        // line's left edge and top.
        painter.fillRect(whiteLeft_ - grey_.left, whiteY_ - grey_.y, grey_.right - whiteLeft_ + 1,
                         2, Qt::white);
    }

private:
    struct {
        int left, y, right;
    } grey_;
    int whiteLeft_;
    int whiteY_;
};
} // namespace

frmAbout::frmAbout(const AboutSettings &settings, const SystemInfoSources &systemInfo,
                   UserMessages &messages, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , systemInfo_(systemInfo)
    , messages_(messages) {
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal: the main window stays usable while the About window is open.
    setModal(false);
    setWindowIcon(programIcon());
    // Drawn in twips for an 8-point dialog font, widened in proportion for a wider one.
    const FittedLayout layout(this);
    // Each control gets its object name and a twips rectangle converted by the layout.
    const auto place = [&layout](QWidget *widget, const char *name, int left, int top, int width,
                                 int height) {
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(layout.twipsRect(left, top, width, height));
    };
    const auto label = [this, &place](const char *name, const QString &caption, int left, int top,
                                      int width, int height) {
        auto *widget = new QLabel(caption, this);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget->setWordWrap(true);
        place(widget, name, left, top, width, height);
        return widget;
    };
    const auto link = [this, &place](const char *name, const AboutLink &target, int left, int top,
                                     int width, int height) {
        auto *widget = new LinkLabel(linkLabelText(target), this);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(widget, name, left, top, width, height);
        // An invalid target sets no target on the label, and its tooltip is then empty.
        if (target.target.isValid())
            widget->setTarget(QString::fromUtf8(target.target.toEncoded()));
        // The plain text, not the escaped HTML, is what assistive tools read.
        widget->setAccessibleName(target.text);
        widget->setTextFormat(Qt::RichText);
        widget->setWordWrap(false);
        widget->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        widget->setToolTip(target.target.toDisplayString());
        return widget;
    };
    const auto picture = [this, &place](const char *name, const QString &resource, int left,
                                        int top, int width, int height) {
        auto *widget = new QLabel(this);
        widget->setPixmap(QPixmap(resource));
        place(widget, name, left, top, width, height);
        return widget;
    };

    picIcon = picture("picIcon", QStringLiteral(":/about/kwp-import-32.png"), 240, 240, 540, 540);
    picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Producktname = label("Producktname", text(AboutTexts::productLabel), 1080, 240, 975, 495);
    lblTitle = label("lblTitle", QString(), 2280, 240, 3135, 495);
    Version = label("Version", text(AboutTexts::versionLabel), 1080, 840, 975, 255);
    lblVersion = label("lblVersion", QString(), 2290, 840, 3135, 255);
    lblMail = label("lblMail", text(AboutTexts::mailHeading), 1080, 1200, 975, 255);
    ctHyperLink1 = link("ctHyperLink1", settings.mail, 2280, 1200, 3135, 255);
    Description = label("Description", text(AboutTexts::descriptionLabel), 1080, 1560, 975, 495);
    lblDescription = label("lblDescription", text(AboutTexts::description), 2290, 1560, 3135, 495);
    Erstellt = label("Erstellt", text(AboutTexts::dates), 1080, 2160, 4455, 255);
    // EtchedLine places itself from the layout, so it needs no place() call.
    Line1 = new EtchedLine(layout, this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Image1 = picture("Image1", QStringLiteral(":/about/banner.png"), 480, 2640, 3255, 795);
    Image1->setScaledContents(true);
    cmdOK = new QPushButton(text(AboutTexts::ok), this);
    place(cmdOK, "cmdOK", 4245, 2760, 1260, 345);
    cmdSysInfo = new QPushButton(text(AboutTexts::sysInfo), this);
    place(cmdSysInfo, "cmdSysInfo", 4260, 3240, 1245, 345);
    ctHyperLink2 = link("ctHyperLink2", settings.web, 480, 3480, 3255, 255);
    Image2 = picture("Image2", QStringLiteral(":/about/side.png"), 5760, 0, 2430, 3675);
    Image2->setScaledContents(true);

    // OK is the default button (Enter) and, through QDialog, the cancel button (Esc).
    cmdOK->setDefault(true);
    cmdOK->setFocus();
    // Tab order: OK, Systeminfo, then the mail link and the web link.
    setTabOrder(cmdOK, cmdSysInfo);
    setTabOrder(cmdSysInfo, ctHyperLink1);
    setTabOrder(ctHyperLink1, ctHyperLink2);

    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    // Esc rejects the dialog; routing that to close() ends it the same way as OK, through
    // WA_DeleteOnClose.
    connect(this, &QDialog::rejected, this, &QWidget::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    connect(ctHyperLink1, &QLabel::linkActivated, this, &frmAbout::openLink);
    connect(ctHyperLink2, &QLabel::linkActivated, this, &frmAbout::openLink);

    const QRect client = designedGeometry();
    // Fixed size first, then the designed position; keepOnScreen gets the final geometry.
    setFixedSize(client.size());
    setGeometry(client);
    keepOnScreen(this);
    // A heading word wider than its designed box would be cut off: it may take the room up to
    // the value column.
    for (QLabel *heading : {Producktname, Version, lblMail, Description}) {
        // Two pixels of slack beyond the text's advance.
        const int needed = heading->fontMetrics().horizontalAdvance(heading->text()) + 2;
        // E.g. a heading at x 72 with the value column at 152 has 80 pixels of room. If it needs
        // 90, it gets 80 and overlaps no value.
        const int room = layout.twips(2280) - heading->x();
        if (needed > heading->width())
            heading->resize(qMin(needed, room), heading->height());
    }
    // Runs after layout, so the texts set there keep the geometry placed above.
    Form_Load();
}

QRect frmAbout::designedGeometry() const {
    const QScreen *screen = this->screen();
    // The offset from the screen corner is converted at the screen's logical DPI. Only the size
    // goes through FittedLayout and widens with the font.
    const int dpi = qRound(screen->logicalDotsPerInchX());
    const FittedLayout layout(this);
    // Adding the screen's top left puts the window on its own screen when there are several.
    return {QPoint(twipsToPixels(2340, dpi), twipsToPixels(1935, dpi)) +
                screen->geometry().topLeft(),
            QSize(layout.twips(8250), layout.twips(3795))};
}

void frmAbout::Form_Load() {
    setWindowTitle(text(AboutTexts::captionPrefix) + applicationTitle());
    // E.g. versions 2, 1 and 7 give "2.1.7".
    lblVersion->setText(
        QStringLiteral("%1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionRevision));
    lblTitle->setText(applicationTitle());
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo(systemInfo_, messages_);
}

void frmAbout::openLink(const QString &target) {
    // Parsed again from the label's target string, in the same strict mode that linkTarget uses.
    const QUrl url(target, QUrl::StrictMode);
    if (!QDesktopServices::openUrl(url))
        messages_.show(
            UserMessage{{}, text(AboutTexts::linkFailed).arg(url.toDisplayString()), {}});
}
