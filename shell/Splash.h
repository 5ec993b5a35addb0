#pragma once
#include "core/base/ScopedSetting.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPixmap;

// The splash window: one picture from the "Splash" folder beside the
// program, framed by four lines, with the tick box "Hide this at next
// startup" in a white strip along its bottom edge. SplashShow shows it for
// a few seconds unless the user ticked the box at an earlier start.
//
// Lengths are kept in twips (15 to a pixel at 96 dpi), as the window is laid
// out in them; the widgets are placed at the pixel that holds each length.
class Splash : public QWidget {
    Q_OBJECT
public:
    // A straight line from (x1, y1) to (x2, y2), in twips of the window.
    struct Line {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };

    Splash();
    ~Splash() override;

    // Shows the window for showSeconds() and hides it again; returns at once
    // when ShowAgain holds a number other than 0, when the Splash folder
    // holds no file, or when its first file is not a loadable picture.
    void SplashShow();

    // Stores the tick box's value under ShowAgain, at once.
    void Check1_Click();

    // How long SplashShow shows the window: 4 seconds unless a test asks
    // for less, until the guard ends.
    static double showSeconds();
    [[nodiscard]] static ScopedSetting useShowSeconds(double seconds);

    // Whether SplashShow has shown the window in this run.
    bool wasShown() const { return wasShown_; }

    // The window's own measures and Check1's top, in twips, as SplashShow
    // set them.
    int widthTwips() const { return widthTwips_; }
    int heightTwips() const { return heightTwips_; }
    int check1TopTwips() const { return check1TopTwips_; }

    QLabel *Image1 = nullptr;
    QCheckBox *Check1 = nullptr;
    Line Line1, Line2, Line3, Line4;

private:
    friend class TestSplash;

    // Returns when `seconds` have passed since the call, letting the pending
    // events run meanwhile. The clock is monotonic, so a wait that spans
    // midnight (or a change of the system time) still ends on time.
    static void Pause(double seconds);

    static QString firstSplashPicture();
    static QPixmap atScreenDensity(const QString &path, qreal ratio);
    static bool splashWanted();
    void layOut(int pictureWidthTwips, int pictureHeightTwips);

    int widthTwips_ = 0;
    int heightTwips_ = 0;
    int check1TopTwips_ = 0;
    bool wasShown_ = false;
};
