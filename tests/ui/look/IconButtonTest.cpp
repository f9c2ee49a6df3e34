/*
 * Checks what an IconButton shows by two routes: the child drawing it holds, asked for its name,
 * bounds and alpha, and the pixels it paints into an off-screen image. The fixture supplies the
 * look and three drawings whose names and colours differ, so a test can tell which one the button
 * has picked. Tests set images, toggle, state or size on a button and then read back the child or
 * take a snapshot. The order matters where a public field such as the inset changes, since the
 * image is placed again only by a later layout.
 */
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/look/IconButton.h"
#include "ui/look/VelarionLook.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;
using juce::Colour;

namespace
{
const Colour offColour (0xff6f798a); // the look's default colours
const Colour onColour (0xff535353);
// Differs from both fill colours, so a pixel of this grey shows that the button left that spot
// unpainted.
const Colour background (0xff808080);

/** A filled w x h rectangle drawing, named so that copies can be told apart. */
std::unique_ptr<juce::Drawable> block (const juce::String& name, float w, float h, Colour colour)
{
    auto d = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, w, h);
    d->setPath (p);
    d->setFill (colour);
    d->setName (name);
    return d;
}

juce::Image snapshot (juce::Component& c)
{
    // Passing true skips only the alpha of the component itself. Children are still drawn with
    // theirs, which the test of the disabled state relies on.
    return paintImage (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); },
                       background);
}

juce::String shown (const IconButton& b)
{
    // A missing image gives a readable mismatch in the test output instead of a null dereference.
    return b.getCurrentImage() != nullptr ? b.getCurrentImage()->getName() : "none";
}

class IconButtonTest : public ::testing::Test
{
protected:
    // As a fixture member the look outlives the buttons, which are local to the test bodies.
    ScopedDefaultLook<VelarionLook> look;
    std::unique_ptr<juce::Drawable> normal = block ("normal", 10, 10, juce::Colours::red);
    std::unique_ptr<juce::Drawable> down = block ("down", 10, 10, juce::Colours::blue);
    std::unique_ptr<juce::Drawable> on = block ("on", 10, 10, juce::Colours::yellow);
};
} // namespace

TEST_F (IconButtonTest, ConstructionKeepsTheNameOutOfTheText)
{
    IconButton button ("powerButton", "Turn processing on or off");
    EXPECT_EQ (button.getName(), "powerButton");
    EXPECT_EQ (button.getButtonText(), "");
    EXPECT_EQ (button.getTooltip(), "Turn processing on or off");
    EXPECT_FLOAT_EQ (button.cornerSize, 3.0f);
    EXPECT_FLOAT_EQ (button.inset, 0.0f);
    EXPECT_FALSE (button.roundStyle);
    EXPECT_EQ (button.getCurrentImage(), nullptr);
    EXPECT_EQ ((int) IconButton::buttonColourId, 0x1014011);
    EXPECT_EQ ((int) IconButton::buttonOnColourId, 0x1014012);
}

// The unframed style applies as soon as one side is 30 or less, unless the button is round.
// Margins are a sixth of each side: at 30 x 40 they leave 20 x 26.7, so the square drawing becomes
// 20 x 20 at y = 10. Fractions round outwards: at 20 x 20 the image spans 3.3 to 16.7, which gives
// bounds of 3 to 17, 14 pixels wide.
TEST_F (IconButtonTest, StyleAndImageAreaFollowTheSize)
{
    struct Case
    {
        int w, h;
        bool round;
        bool framed;
        juce::Rectangle<int> imageArea; // a square drawing centred in the margins
    };
    const Case cases[] = {
        { 31, 31, false, true, { 5, 5, 21, 21 } },
        { 30, 40, false, false, { 5, 10, 20, 20 } },
        { 40, 30, false, false, { 10, 5, 20, 20 } },
        { 20, 20, false, false, { 3, 3, 14, 14 } },
        { 20, 20, true, true, { 3, 3, 14, 14 } },
    };
    for (auto& c : cases)
    {
        IconButton button ("b", {});
        button.roundStyle = c.round;
        button.setImages (normal.get(), nullptr, nullptr);
        button.setSize (c.w, c.h);
        EXPECT_EQ (button.isFramed(), c.framed) << c.w << "x" << c.h;
        EXPECT_EQ (button.isOpaque(), ! c.framed) << c.w << "x" << c.h;
        ASSERT_NE (button.getCurrentImage(), nullptr);
        EXPECT_EQ (button.getCurrentImage()->getBoundsInParent(), c.imageArea) << c.w << "x" << c.h;
        bool clicks = true, childClicks = true;
        button.getCurrentImage()->getInterceptsMouseClicks (clicks, childClicks);
        // The image covers the middle of the button, so it has to let clicks through to the button
        // beneath.
        EXPECT_FALSE (clicks || childClicks);
    }

    // A 60 x 30 button gives its image (10, 5, 40, 20); the inset widens the margins.
    auto wide = block ("wide", 20, 10, juce::Colours::red);
    IconButton button ("b", {});
    button.setImages (wide.get(), nullptr, nullptr);
    button.setSize (60, 30);
    EXPECT_EQ (button.getCurrentImage()->getBoundsInParent(), juce::Rectangle<int> (10, 5, 40, 20));
    button.inset = 30.0f;
    // The new height triggers a layout that picks up the inset. Margins of 20 leave 20 x 20, in
    // which the 2:1 drawing is 20 x 10 and starts at y = 20 + 5.
    button.setSize (60, 60);
    EXPECT_EQ (button.getCurrentImage()->getBoundsInParent(), juce::Rectangle<int> (20, 25, 20, 10)) << "margins 20";

    // An embedded icon without a view box keeps its proportions in the area.
    auto icon = EmbeddedImages::PowerIcon.createDrawable();
    button.inset = 0.0f;
    button.setImages (icon.get(), nullptr, nullptr);
    button.setSize (60, 30);
    const auto area = button.getCurrentImage()->getBoundsInParent();
    // This is the area (10, 5, 40, 20) with a pixel of slack on each side for outward rounding.
    // The height check below makes sure the icon is also scaled up to fill it.
    EXPECT_TRUE (juce::Rectangle<int> (9, 4, 42, 22).contains (area)) << area.toString();
    EXPECT_GE (area.getHeight(), 19);
}

// A toggled button shows the "on" image, else the "down" image, else the normal one, and pressing
// it changes nothing while "on" exists. Untoggled, only the pressed state asks for "down", again
// falling back to normal.
TEST_F (IconButtonTest, ImageChoiceFollowsStateAndToggle)
{
    struct Case
    {
        bool withDown, withOn;
        bool toggled;
        juce::Button::ButtonState state;
        const char* expected;
    };
    using B = juce::Button;
    const Case cases[] = {
        { true, true, false, B::buttonNormal, "normal" },
        { true, true, false, B::buttonOver, "normal" },
        { true, true, false, B::buttonDown, "down" },
        { true, true, true, B::buttonNormal, "on" },
        { true, true, true, B::buttonDown, "on" },
        { true, false, true, B::buttonNormal, "down" },
        { false, false, true, B::buttonNormal, "normal" },
        { false, false, false, B::buttonDown, "normal" },
    };
    for (auto& c : cases)
    {
        IconButton button ("b", {});
        button.setSize (24, 24);
        button.setImages (normal.get(), c.withDown ? down.get() : nullptr, c.withOn ? on.get() : nullptr);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setState (c.state);
        EXPECT_EQ (shown (button), c.expected) << c.withDown << c.withOn << c.toggled << (int) c.state;
        // The previous image must leave the button when another is chosen, or both would be
        // painted.
        EXPECT_EQ (button.getNumChildComponents(), 1);
    }

    // Copies are kept: the caller's drawings are never shown, and dropping
    // images shows the next one at once.
    IconButton button ("b", {});
    button.setSize (24, 24);
    button.setImages (normal.get(), down.get(), on.get());
    EXPECT_NE (button.getCurrentImage(), normal.get());
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (shown (button), "on");
    // The button is still toggled here, so each image taken away exposes the next fallback.
    button.setImages (normal.get(), down.get(), nullptr);
    EXPECT_EQ (shown (button), "down");
    button.setImages (normal.get(), nullptr, nullptr);
    EXPECT_EQ (shown (button), "normal");
    button.setImages (nullptr, nullptr, nullptr);
    EXPECT_EQ (button.getCurrentImage(), nullptr);
    EXPECT_EQ (button.getNumChildComponents(), 0);
}

TEST_F (IconButtonTest, SmallStylePaintsSquareFrameAndStateShades)
{
    IconButton button ("b", {});
    button.setSize (20, 20);
    button.setImages (normal.get(), nullptr, nullptr);

    auto image = snapshot (button);
    EXPECT_TRUE (pixelIs (image, 1, 1, offColour));
    EXPECT_TRUE (pixelIs (image, 0, 10, offColour.darker (1.5f)));
    // darker (1.5f) multiplies each channel by 1 / (1 + 1.5) = 0.4, so 6f 79 8a becomes 2c 30 37.
    EXPECT_TRUE (pixelIs (image, 19, 19, Colour (0xff2c3037))); // c * 0.4
    EXPECT_TRUE (pixelIs (image, 10, 10, juce::Colours::red));  // the image, centred

    button.setState (juce::Button::buttonOver);
    EXPECT_TRUE (pixelIs (snapshot (button), 1, 1, offColour.brighter (0.15f)));

    // Pressed: brightened, then darkened.
    button.setState (juce::Button::buttonDown);
    // The two steps don't commute: red 111 ends near 92 this way, but near 102 if darkened first.
    EXPECT_TRUE (pixelIs (snapshot (button), 1, 1, offColour.brighter (0.15f).darker (0.4f)));

    button.setState (juce::Button::buttonNormal);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (pixelIs (snapshot (button), 1, 1, onColour));

    // Colours set on an ancestor apply.
    juce::Component parent;
    // The button is still toggled, so it is the "on" colour that it looks up through its parent.
    parent.setColour (IconButton::buttonOnColourId, colourAlertPink);
    parent.addAndMakeVisible (button);
    EXPECT_TRUE (pixelIs (snapshot (button), 1, 1, colourAlertPink));
}

TEST_F (IconButtonTest, ADisabledAncestorDimsImageAndBackground)
{
    juce::Component parent;
    IconButton button ("b", {});
    parent.addAndMakeVisible (button);
    button.setSize (20, 20);
    button.setImages (normal.get(), nullptr, nullptr);
    EXPECT_FLOAT_EQ (button.getCurrentImage()->getAlpha(), 1.0f);

    // Only the parent is disabled. The button must react to the inherited change, without a call
    // on itself.
    parent.setEnabled (false);
    EXPECT_NEAR (button.getCurrentImage()->getAlpha(), 0.4f, 0.01f);
    auto image = snapshot (button);
    const auto dimmed = offColour.darker (0.35f);
    EXPECT_TRUE (pixelIs (image, 1, 1, dimmed));
    // The image is blended at 40% over the fill that is already dimmed: red goes from 82 to about
    // 82 + 0.4 * 173 = 151. The tolerance of 2 absorbs rounding.
    EXPECT_TRUE (pixelIs (image, 10, 10, dimmed.interpolatedWith (juce::Colours::red, 0.4f), 2));

    parent.setEnabled (true);
    EXPECT_FLOAT_EQ (button.getCurrentImage()->getAlpha(), 1.0f);
    EXPECT_TRUE (pixelIs (snapshot (button), 1, 1, offColour));
}

TEST_F (IconButtonTest, FramedAndRoundStyles)
{
    IconButton framed ("b", {});
    framed.setSize (40, 40);
    framed.setButtonText ("Go");
    auto image = snapshot (framed);
    EXPECT_TRUE (pixelIs (image, 0, 0, background)) << "rounded corner";
    EXPECT_TRUE (pixelIs (image, 20, 0, offColour.darker (1.5f)));
    EXPECT_TRUE (pixelIs (image, 3, 20, offColour));
    EXPECT_GT (countPixels (image, { 10, 10, 20, 20 }, juce::Colours::white, 60), 5) << "white text";

    IconButton round ("b", {});
    round.roundStyle = true;
    round.setOpaque (false);
    round.setSize (60, 40);
    round.setButtonText ("Go");
    image = snapshot (round);
    EXPECT_TRUE (pixelIs (image, 5, 20, background)) << "disc is centred: x 10..50";
    EXPECT_TRUE (pixelIs (image, 14, 20, offColour));
    EXPECT_TRUE (pixelIs (image, 30, 3, offColour));
    // The outline is antialiased at the top of the disc, so only its brightness is compared, not
    // an exact colour.
    EXPECT_LT (image.getPixelAt (30, 0).getBrightness(), offColour.getBrightness() * 0.8f) << "dark outline";
    EXPECT_EQ (countPixels (image, round.getLocalBounds(), juce::Colours::white, 60), 0) << "never any text";

    // The inset shrinks the disc.
    round.inset = 20.0f;
    // No resize happens here, so painting itself has to read the inset. The point (30, 5) lies
    // further in than (30, 3), which was filled before.
    image = snapshot (round);
    EXPECT_TRUE (pixelIs (image, 30, 5, background));
    EXPECT_TRUE (pixelIs (image, 30, 20, offColour));
}

// The ink is chosen from the plain button colour, so it must stay the same through hover, press
// and disabling, although each of these shades the fill.
TEST_F (IconButtonTest, TextColourDependsOnTheUnshadedBackground)
{
    struct Case
    {
        Colour colour;
        Colour ink;
    };
    const Case cases[] = { { offColour, juce::Colours::white }, { colourActiveGreen, juce::Colours::black } };

    for (auto& c : cases)
        for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        {
            juce::Component parent;
            IconButton button ("b", {});
            parent.addAndMakeVisible (button);
            button.setColour (IconButton::buttonColourId, c.colour);
            button.setSize (30, 20);
            button.setButtonText ("WWW");
            button.setState (state);
            for (bool enabled : { true, false })
            {
                parent.setEnabled (enabled);
                auto image = snapshot (button);
                // The area leaves out the frame, whose pixels are not text. A few pixels close to
                // the ink are enough, as antialiasing blends the glyph edges.
                EXPECT_GT (countPixels (image, { 2, 1, 26, 18 }, c.ink, 30), 5)
                    << hex (c.colour) << " state " << (int) state << " enabled " << enabled;
            }
        }

    // Without images the background and the text are all there is.
    IconButton plain ("b", {});
    plain.setSize (20, 20);
    EXPECT_EQ (plain.getNumChildComponents(), 0);
    // All 324 pixels inside the frame have the fill colour, so the name "b" isn't drawn as text
    // either.
    EXPECT_EQ (countPixels (snapshot (plain), { 1, 1, 18, 18 }, offColour), 18 * 18);
}
