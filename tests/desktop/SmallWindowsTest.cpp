// The small windows: the splash (a press closes it unseen by the rest of
// the program), the About box, the image button's layout and keyed
// pictures, and the folder browser that keeps its folder on Cancel.

#include "CAboutDlg.h"
#include "CCorvaneView.h"
#include "CFolderDialog.h"
#include "CImageButton.h"
#include "CMainFrame.h"
#include "CSplashWnd.h"
#include "FrameTestTargets.h"
#include "twApi.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Counts the input events that reach one widget.
class InputCounter : public QObject {
public:
  int keys = 0;
  int mouse = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: ++keys; break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: ++mouse; break;
    default: break;
    }
    return false;
  }
};

QString Scratch(const QString& name)
{
  QDir dir(qEnvironmentVariable("CORVANE_TEST_SCRATCH", QDir::tempPath()));
  dir.mkpath(name);
  return QDir::cleanPath(dir.filePath(name));
}

// A picture of `size` on a magenta ground with a solid block in its middle.
QString WriteKeyedPicture(const QString& name, QSize size, QColor block)
{
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter(&image).fillRect(QRect(QPoint(0, 0), size).adjusted(size.width() / 4, size.height() / 4,
                                                                   -size.width() / 4, -size.height() / 4),
                            block);
  const QString path = QDir(Scratch("pictures")).filePath(name);
  return image.save(path) ? path : QString();
}

}  // namespace

class SmallWindowsTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void APressDuringTheSplashClosesItUnseen();
  void TheSwitchKeepsTheSplashAway();
  void AboutShowsTheVersionAndTheKernel();
  void ImageButtonPlacesItsPictureByStyle_data();
  void ImageButtonPlacesItsPictureByStyle();
  void ImageButtonDrawsItsKeyedPictures();
  void ACancelledFolderBrowserChangesNothing();
  void TheProgramCarriesOnlyItsPictures();
};

void SmallWindowsTest::initTestCase()
{
  QVERIFY(StartKernel());
}

void SmallWindowsTest::APressDuringTheSplashClosesItUnseen()
{
  CountingKernel kernel;
  RecordingApplication application;
  CMainFrame frame(kernel, application);
  QVERIFY(ShowActive(frame));
  QVERIFY(OpenViewForKeys(frame));
  InputCounter seen;
  frame.View()->installEventFilter(&seen);

  struct Case {
    const char* name;
    std::function<void()> press;
  };
  const std::vector<Case> cases = {
      {"a letter", [&] { QTest::keyClick(frame.View(), Qt::Key_A); }},
      {"Esc, the redraw accelerator", [&] { QTest::keyClick(frame.View(), Qt::Key_Escape); }},
      {"a click in the view", [&] { QTest::mouseClick(frame.View(), Qt::LeftButton); }},
      {"a right click on the splash",
       [&] { QTest::mouseClick(CSplashWnd::Current(), Qt::RightButton, {}, QPoint(10, 10)); }},
      // The key stays down: its repeats belong to the same stroke.
      {"Space held down",
       [&] {
         QTest::keyPress(frame.View(), Qt::Key_Space);
         for (int i = 0; i < 3; ++i)
           QTest::simulateEvent(frame.View(), true, Qt::Key_Space, Qt::NoModifier, " ", true);
         QTest::keyRelease(frame.View(), Qt::Key_Space);
       }},
  };
  for (const Case& c : cases) {
    CSplashWnd* splash = CSplashWnd::ShowSplashScreen(&frame);
    QVERIFY2(splash, c.name);
    // Up until the press, however long the screen takes to show it.
    splash->ShowTimer().stop();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    QCOMPARE(CSplashWnd::Current(), splash);
    // At most one.
    QCOMPARE(CSplashWnd::ShowSplashScreen(&frame), nullptr);
    QPointer<CSplashWnd> watch(splash);
    c.press();
    QVERIFY2(!CSplashWnd::Current(), c.name);
    QVERIFY2(watch && !watch->isVisible(), c.name);
    // Once its stroke is over it is gone, and with it its hold on the input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(watch.isNull(), c.name);
    QCOMPARE(seen.keys, 0);
    QCOMPARE(seen.mouse, 0);
    QCOMPARE(kernel.keys, 0);
    QCOMPARE(kernel.mouseButtons, 0);
    QCOMPARE(kernel.fullRedraws, 0);
  }

  // Without the splash the same presses arrive.
  QTest::keyClick(frame.View(), Qt::Key_A);
  QVERIFY(seen.keys > 0);
  QVERIFY(kernel.keys > 0);
  QTest::keyClick(frame.View(), Qt::Key_Escape);
  QCOMPARE(kernel.fullRedraws, 1);
  QVERIFY(application.ran.empty());
}

void SmallWindowsTest::TheSwitchKeepsTheSplashAway()
{
  CSplashWnd::EnableSplashScreen(false);
  QVERIFY(!CSplashWnd::IsSplashScreenEnabled());
  QCOMPARE(CSplashWnd::ShowSplashScreen(), nullptr);
  QCOMPARE(CSplashWnd::Current(), nullptr);

  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd* splash = CSplashWnd::ShowSplashScreen();
  QVERIFY(splash);
  QPointer<CSplashWnd> watch(splash);
  // It closes itself once, 750 ms after it came up; held up here while it
  // is looked at.
  QTimer& timer = splash->ShowTimer();
  QVERIFY(timer.isActive());
  QVERIFY(timer.isSingleShot());
  QCOMPARE(timer.interval(), 750);
  timer.stop();
  QVERIFY(QTest::qWaitForWindowExposed(splash));
  // Frameless, our picture, in the middle of the screen.
  QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
  QCOMPARE(splash->size(), QSize(400, 250));
  const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
  QVERIFY((splash->geometry().center() - screenCentre).manhattanLength() <= 2);
  const QImage shown = splash->grab().toImage();
  QCOMPARE(shown.pixelColor(0, 0), QImage(":/res/Splash.png").pixelColor(0, 0));
  // Its time is up.
  timer.start(0);
  QTRY_COMPARE(CSplashWnd::Current(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(watch.isNull());
}

void SmallWindowsTest::AboutShowsTheVersionAndTheKernel()
{
  CAboutDlg about;
  QCOMPARE(about.windowTitle(), QString("About Corvane"));
  QStringList texts;
  bool icon = false;
  for (QLabel* label : about.findChildren<QLabel*>()) {
    if (!label->text().isEmpty())
      texts << label->text();
    icon = icon || !label->pixmap().isNull();
  }
  QVERIFY(icon);
  QCOMPARE(texts, QStringList({"Corvane Version 2.1", "kernel 4060401"}));

  about.open();
  QVERIFY(QTest::qWaitForWindowExposed(&about));
  QVERIFY(about.isModal());
  auto* box = about.findChild<QDialogButtonBox*>();
  QVERIFY(box);
  QCOMPARE(box->buttons().size(), 1);
  QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
  QVERIFY(!about.isVisible());
  QCOMPARE(about.result(), int(QDialog::Accepted));
}

void SmallWindowsTest::ImageButtonPlacesItsPictureByStyle_data()
{
  QTest::addColumn<QSize>("button");
  QTest::addColumn<int>("style");
  QTest::addColumn<QRect>("image");
  QTest::addColumn<QRect>("text");
  // A 32 x 24 picture.
  const QSize b(120, 60);
  QTest::newRow("top left") << b << 0 << QRect(6, 6, 32, 24) << QRect();
  QTest::newRow("right") << b << 0x02 << QRect(82, 6, 32, 24) << QRect();
  QTest::newRow("v-centre") << b << 0x04 << QRect(6, 18, 32, 24) << QRect();
  QTest::newRow("bottom") << b << 0x08 << QRect(6, 30, 32, 24) << QRect();
  QTest::newRow("h-centre") << b << 0x10 << QRect(44, 6, 32, 24) << QRect();
  QTest::newRow("default: centred") << b << 0x14 << QRect(44, 18, 32, 24) << QRect();
  QTest::newRow("focus bit moves nothing") << b << 0x34 << QRect(44, 18, 32, 24) << QRect();
  QTest::newRow("text right of the picture") << b << 0x05 << QRect(6, 18, 32, 24)
                                             << QRect(QPoint(44, 6), QPoint(113, 53));
  QTest::newRow("text left of the picture") << b << 0x07 << QRect(82, 18, 32, 24)
                                            << QRect(QPoint(6, 6), QPoint(75, 53));
  QTest::newRow("text below the picture") << QSize(120, 80) << 0x11 << QRect(44, 6, 32, 24)
                                          << QRect(QPoint(6, 36), QPoint(113, 73));
  QTest::newRow("text above the picture") << QSize(120, 80) << 0x19 << QRect(44, 50, 32, 24)
                                          << QRect(QPoint(6, 6), QPoint(113, 43));
  // Too small a button: centring keeps 4 pixels, the bottom 6.
  QTest::newRow("small v-centre") << QSize(36, 28) << 0x04 << QRect(6, 4, 32, 24) << QRect();
  QTest::newRow("small h-centre") << QSize(36, 28) << 0x10 << QRect(4, 6, 32, 24) << QRect();
  QTest::newRow("small bottom") << QSize(36, 28) << 0x08 << QRect(6, 6, 32, 24) << QRect();
}

void SmallWindowsTest::ImageButtonPlacesItsPictureByStyle()
{
  QFETCH(QSize, button);
  QFETCH(int, style);
  QFETCH(QRect, image);
  QFETCH(QRect, text);
  CImageButton b("Scan");
  QCOMPARE(b.GetStyle(), 0x14);
  QVERIFY(b.SetImage(WriteKeyedPicture("face.png", QSize(32, 24), Qt::darkGreen), QColor(255, 0, 255)));
  b.SetStyle(style);
  b.resize(button);
  QCOMPARE(b.ImageRect(), image);
  QCOMPARE(b.TextRect(), text);
  // Set in the other order: the same rectangles.
  CImageButton again("Scan");
  again.resize(button);
  again.SetStyle(style);
  QVERIFY(again.SetImage(WriteKeyedPicture("face.png", QSize(32, 24), Qt::darkGreen), QColor(255, 0, 255)));
  QCOMPARE(again.ImageRect(), image);
  QCOMPARE(again.TextRect(), text);
}

void SmallWindowsTest::ImageButtonDrawsItsKeyedPictures()
{
  const QColor face(16, 32, 48);
  const QColor normal(0, 160, 0), disabled(150, 150, 150);
  CImageButton button;
  QPalette palette = button.palette();
  palette.setColor(QPalette::Button, face);
  button.setPalette(palette);
  QVERIFY(button.SetImage(WriteKeyedPicture("normal.png", QSize(32, 32), normal), QColor(255, 0, 255)));
  QVERIFY(button.SetDisabledImage(WriteKeyedPicture("disabled.png", QSize(32, 32), disabled), QColor(255, 0, 255)));
  // The program's own disabled Scan picture reads too.
  QVERIFY(!CImageButton::KeyedPixmap(":/res/ScanButtonDisabled.png", QColor(255, 0, 255)).isNull());
  button.resize(80, 60);
  button.setFocusPolicy(Qt::NoFocus);

  struct Case {
    const char* name;
    bool enabled;
    bool down;
    QColor block;
  };
  const std::vector<Case> cases = {
      {"enabled", true, false, normal},
      {"pressed", true, true, normal},
      {"disabled", false, false, disabled},
      {"disabled and held down", false, true, disabled},
  };
  for (const Case& c : cases) {
    button.setEnabled(c.enabled);
    button.setDown(c.down);
    const QImage shown = button.grab().toImage();
    const QRect image = button.ImageRect();
    QCOMPARE(image, QRect(24, 14, 32, 32));
    // The keyed ground shows the button face, never magenta; the block
    // shows the picture of the state.
    QCOMPARE(shown.pixelColor(image.topLeft() + QPoint(2, 2)), face);
    QCOMPARE(shown.pixelColor(image.bottomRight() - QPoint(2, 2)), face);
    QCOMPARE(shown.pixelColor(image.center()), c.block);
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        QVERIFY2(shown.pixelColor(x, y) != QColor(255, 0, 255), c.name);
    // Pressed, an enabled button is framed in black and its picture sinks
    // one pixel down and right; a disabled one does not move.
    const bool sunk = c.enabled && c.down;
    const QPoint blockCorner = image.topLeft() + QPoint(8, 8);
    QCOMPARE(shown.pixelColor(0, 0), sunk ? QColor(Qt::black) : face);
    QCOMPARE(shown.pixelColor(blockCorner), sunk ? face : c.block);
    QCOMPARE(shown.pixelColor(blockCorner + QPoint(1, 1)), c.block);
    QCOMPARE(shown.pixelColor(blockCorner + QPoint(16, 16)), sunk ? c.block : face);
  }

  // Its text is in the window-text colour of the moment, until a colour of
  // its own is set.
  CImageButton labelled("SC");
  QFont font = labelled.font();
  font.setPixelSize(40);
  font.setBold(true);
  labelled.setFont(font);
  labelled.SetStyle(CImageButton::kTextRect);
  labelled.resize(160, 60);
  const auto inks = [&labelled](QColor ink) {
    const QImage shown = labelled.grab().toImage();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        count += shown.pixelColor(x, y) == ink;
    return count;
  };
  const QColor themed(200, 0, 0), own(0, 0, 200);
  palette = labelled.palette();
  palette.setColor(QPalette::WindowText, themed);
  labelled.setPalette(palette);
  QVERIFY(inks(themed) > 0);
  labelled.SetTextColor(own);
  QVERIFY(inks(own) > 0);
  QCOMPARE(inks(themed), 0);
}

void SmallWindowsTest::ACancelledFolderBrowserChangesNothing()
{
  const QString start = Scratch("scans");
  const QString other = Scratch("elsewhere");
  CFolderDialog browser("Default mesh selection tool", start, nullptr, CFolderDialog::kFileSystemFoldersOnly);
  QSignalSpy finished(&browser, &CFolderDialog::Finished);

  struct Step {
    const char* name;
    bool accept;
    int result;
    QString kept;
  };
  const std::vector<Step> steps = {
      {"cancel first", false, CFolderDialog::kCancelled, QString()},
      {"choose", true, CFolderDialog::kChosen, other},
      {"cancel after a choice", false, CFolderDialog::kCancelled, other},
  };
  for (const Step& step : steps) {
    browser.Open();
    QFileDialog* dialog = browser.Dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Default mesh selection tool"));
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
    QCOMPARE(QDir::cleanPath(dialog->directory().absolutePath()), start);
    dialog->setDirectory(other);
    // As the OK and Cancel buttons do.
    if (step.accept)
      static_cast<QDialog*>(dialog)->accept();
    else
      dialog->reject();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.takeFirst().at(0).toInt(), step.result);
    QCOMPARE(browser.LastResult(), step.result);
    QVERIFY2(browser.GetFolderPath() == step.kept, step.name);
    QCOMPARE(browser.Dialog(), nullptr);
  }

  // The window it was opened over goes while it is open: the browser goes
  // with it, once, and the folder stays.
  auto owner = std::make_unique<QWidget>();
  {
    CFolderDialog owned("Default mesh selection tool", start, owner.get(), CFolderDialog::kFileSystemFoldersOnly);
    owned.Open();
    QVERIFY(owned.Dialog());
    owner.reset();
    QCOMPARE(owned.Dialog(), nullptr);
    QCOMPARE(owned.GetFolderPath(), QString());
  }
}

void SmallWindowsTest::TheProgramCarriesOnlyItsPictures()
{
  // Every file the program carries is a picture that reads (the pictures'
  // sources stay out of it).
  const QStringList carried = QDir(":/res").entryList(QDir::Files, QDir::Name);
  QVERIFY(carried.contains("Splash.png"));
  for (const QString& name : carried)
    QVERIFY2(!QImage(":/res/" + name).isNull(), qPrintable(name));
}

QTEST_MAIN(SmallWindowsTest)
#include "SmallWindowsTest.moc"
