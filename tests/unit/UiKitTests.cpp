/*
 * Pins the look and behaviour of the interface kit to fixed numbers: palette, fonts, knob
 * geometry, the labelled knob and the level meter. The theme is one shared object, so its literal
 * values stand in the first test, and the later tests compare colours with the object itself. Knob
 * geometry is checked as plain numbers first and then through pixels drawn into an image. The
 * meter tests store a level in an atomic, call the timer callback by hand, and then read the
 * level, the bar colour or a painted snapshot, in that order.
 */
#include "ProcessorTestSupport.h"
#include "ui/KnobGeometry.h"
#include "ui/LabeledKnob.h"
#include "ui/MeterComponent.h"
#include "ui/OskLookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

using namespace osk::ui;

TEST (Theme, OneInstanceHoldingTheBuiltInPalette)
{
    auto& theme = mutableTheme();
    // Comparing addresses proves that both calls return the same object and not two equal copies.
    EXPECT_EQ (&theme, &mutableTheme());

    // The literals are 0xAARRGGBB with alpha 0xFF, so a palette entry that became translucent
    // would fail here too.
    const std::pair<juce::Colour, juce::uint32> colours[] {
        { theme.background, 0xFF0C0C0Eu }, { theme.panel, 0xFF141417u }, { theme.surface, 0xFF1A1A1Eu },
        { theme.track, 0xFF26262Bu }, { theme.outline, 0xFF34343Bu }, { theme.accent, 0xFFE8B24Cu },
        { theme.accentBright, 0xFFF3D38Au }, { theme.accentDim, 0xFFC9922Fu }, { theme.accentDeep, 0xFF8A2F1Cu },
        { theme.secondary, 0xFF37B9A8u }, { theme.secondaryBright, 0xFF7FE6D6u }, { theme.text, 0xFFECEAE6u },
        { theme.textDim, 0xFFA6988Au }, { theme.textFaint, 0xFF6F6357u }, { theme.danger, 0xFFFF5C4Du },
        { theme.positive, 0xFF8FCB6Eu },
    };
    for (const auto& [colour, argb] : colours)
        EXPECT_EQ (colour.getARGB(), argb);

    const std::pair<float, float> sizes[] { { theme.radius, 12.0f }, { theme.ringThickness, 0.16f }, { theme.gap, 6.0f },
                                            { theme.titleSize, 22.0f }, { theme.headingSize, 15.0f }, { theme.labelSize, 12.0f },
                                            { theme.bodySize, 11.0f }, { theme.smallSize, 10.0f } };
    for (const auto& [size, expected] : sizes)
        EXPECT_FLOAT_EQ (size, expected);
}

TEST (Theme, FontFactories)
{
    const auto mono = monoFont (10.0f, true);
    EXPECT_FLOAT_EQ (mono.getHeight(), 10.0f);
    EXPECT_EQ (mono.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (mono.getTypefaceStyle(), "Bold");
    // The mono style is Bold with either flag, whereas the sans font below does follow its flag.
    EXPECT_EQ (monoFont (10.0f, false).getTypefaceStyle(), "Bold");

    const auto title = sansFont (22.0f, true);
    EXPECT_FLOAT_EQ (title.getHeight(), 22.0f);
    EXPECT_TRUE (title.isBold());
    EXPECT_EQ (title.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FALSE (sansFont (11.0f, false).isBold());
}

TEST (LookAndFeel, ColoursComeFromTheTheme)
{
    OskLookAndFeel lnf;
    const auto& theme = mutableTheme();
    const std::pair<int, juce::Colour> settings[] {
        { juce::ResizableWindow::backgroundColourId, theme.background },
        { juce::Slider::textBoxTextColourId, theme.text },
        { juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000u) },
        { juce::Label::textColourId, theme.text },
        { juce::ComboBox::backgroundColourId, theme.background },
        { juce::ComboBox::textColourId, theme.text },
        { juce::ComboBox::outlineColourId, theme.outline },
        { juce::ComboBox::arrowColourId, theme.accent },
        { juce::PopupMenu::backgroundColourId, theme.panel },
        { juce::PopupMenu::highlightedBackgroundColourId, theme.accent.withAlpha (static_cast<juce::uint8> (0x40)) },
        { juce::TextButton::buttonColourId, theme.panel },
        { juce::TextButton::buttonOnColourId, theme.accent },
        { juce::TextButton::textColourOffId, theme.textDim },
        { juce::TextButton::textColourOnId, theme.background },
    };
    for (const auto& [id, colour] : settings)
        EXPECT_EQ (lnf.findColour (id).getARGB(), colour.getARGB()) << std::hex << id;
}

TEST (KnobGeometry, SquareAndWideBoxes)
{
    const auto square = knobGeometry ({ 0.0f, 0.0f, 100.0f, 100.0f }, 0.16f);
    EXPECT_EQ (square.centre, juce::Point<float> (50.0f, 50.0f));
    // Half the shorter side less 6 pixels: 100 / 2 - 6 = 44. The ring is 0.16 of that, 7.04 wide,
    // and its centre line lies half a ring further in, at 44 - 3.52 = 40.48.
    EXPECT_FLOAT_EQ (square.radius, 44.0f);
    EXPECT_FLOAT_EQ (square.ringWidth, 7.04f);
    EXPECT_FLOAT_EQ (square.arcRadius, 40.48f);
    EXPECT_FLOAT_EQ (square.faceRadius, 32.032f);
    // The pointer rectangle is relative to the knob's centre with y growing downwards, so x is
    // minus half the width and y is negative. It covers distances from about 12.7 to 28.2 above
    // the centre.
    EXPECT_NEAR (square.pointer.getX(), -2.2528f, 1.0e-5f);
    EXPECT_NEAR (square.pointer.getY(), -28.188f, 1.0e-3f);
    EXPECT_NEAR (square.pointer.getWidth(), 4.5056f, 1.0e-5f);
    EXPECT_NEAR (square.pointer.getHeight(), 15.5035f, 1.0e-3f);
    EXPECT_NEAR (square.pointerCornerRadius, 2.2528f, 1.0e-5f);

    const auto wide = knobGeometry ({ 0.0f, 0.0f, 100.0f, 60.0f }, 0.16f);
    // The height limits a wide box: 60 / 2 - 6 = 24, still centred in both directions.
    EXPECT_FLOAT_EQ (wide.radius, 24.0f);
    EXPECT_EQ (wide.centre, juce::Point<float> (50.0f, 30.0f));

    const auto tiny = knobGeometry ({ 0.0f, 0.0f, 8.0f, 8.0f }, 0.16f);
    // Here 8 / 2 - 6 would be -2, so the radius has to stop at zero.
    EXPECT_FLOAT_EQ (tiny.radius, 0.0f);
}

TEST (LookAndFeel, KnobDrawsTrackArcFaceAndPointerFromTheTheme)
{
    OskLookAndFeel lnf;
    juce::Slider slider;
    // Red is a decoy: the value arc is expected in the theme's accent, so the slider's own fill
    // colour must not reach the drawing.
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        // Angles run clockwise from twelve o'clock. Position 0.5 between 1.2 pi and 2.8 pi is 2
        // pi, straight up, so the value arc covers the left half and leaves the right half as bare
        // track.
        lnf.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, 1.2f * juce::MathConstants<float>::pi,
                              2.8f * juce::MathConstants<float>::pi, slider);
    }
    const auto& theme = mutableTheme();

    EXPECT_EQ (image.getPixelAt (50, 50).getARGB(), theme.surface.brighter (0.1f).getARGB());  // face, off the pointer
    EXPECT_EQ (image.getPixelAt (50, 30).getARGB(), theme.accentBright.getARGB());             // pointer straight up
    EXPECT_EQ (image.getPixelAt (90, 50).getARGB(), theme.track.getARGB());                    // right half: track only
    EXPECT_EQ (image.getPixelAt (10, 50).getARGB(), theme.accent.getARGB());                   // left half: value arc
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);                                          // outside the ring
}

TEST (LabeledKnob, CaptionOnTopSliderBelowAndBoundToItsParameter)
{
    // The processor is declared first so that it outlives the knob, which is bound to its
    // parameter.
    ZabroProcessor processor;
    LabeledKnob knob (processor.apvts, "snare_decay", "DECAY");

    knob.setSize (80, 60);
    EXPECT_EQ (knob.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 80, 16));
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (0, 16, 80, 44));
    // The caption takes up to 16 pixels before the slider gets any, so at a height of 10 the
    // slider shrinks to zero and not below.
    knob.setSize (80, 10);
    EXPECT_EQ (knob.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 80, 10));
    EXPECT_EQ (knob.getSlider().getHeight(), 0);

    EXPECT_EQ (knob.getLabel().getText(), "DECAY");
    EXPECT_EQ (knob.getSlider().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getSlider().getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.getSlider().isTextBoxEditable());
    EXPECT_EQ (knob.getSlider().getTextBoxWidth(), 72);
    EXPECT_EQ (knob.getSlider().getTextBoxHeight(), 16);

    // Typing a value sets the parameter, as it is shown.
    knob.getSlider().setValue (knob.getSlider().getValueFromText ("25 %"), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (processor, "snare_decay"), 0.25f);
    EXPECT_DOUBLE_EQ (knob.getSlider().getDoubleClickReturnValue(), 0.5);

    OskLookAndFeel lnf;
    knob.setLookAndFeel (&lnf);
    EXPECT_EQ (knob.getLabel().getFont().getTypefaceStyle(), "Bold");
    EXPECT_FLOAT_EQ (knob.getLabel().getFont().getHeight(), 12.0f);
    EXPECT_EQ (knob.getLabel().findColour (juce::Label::textColourId), mutableTheme().textDim);
    // The look-and-feel is declared after the knob and so destroyed before it; it must be detached
    // first.
    knob.setLookAndFeel (nullptr);
}

TEST (Meter, TargetLevels)
{
    // Kinds 0 and 1 map decibels from -60 to 0 onto 0 to 1: 0.5 is -6.02 dB, giving 1 - 6.02 / 60
    // = 0.8997. Kind 2 is linear, value / 18. Results are clamped, and NaN, zero and negative
    // input give 0.
    const std::tuple<float, int, float> cases[] {
        { 0.0f, 1, 0.0f }, { -0.5f, 1, 0.0f }, { 0.0005f, 1, 0.0f }, { std::nanf (""), 1, 0.0f },
        { 1.0f, 1, 1.0f }, { 2.0f, 1, 1.0f }, { 0.5f, 1, 0.8997f }, { 0.5f, 0, 0.8997f },
        { 9.0f, 2, 0.5f }, { 40.0f, 2, 1.0f }, { -3.0f, 2, 0.0f },
    };
    for (const auto& [value, kind, target] : cases)
        EXPECT_NEAR (MeterComponent::targetLevel (value, kind), target, 1.0e-4f) << value << " kind " << kind;
}

TEST (Meter, RisesAtOnceAndFallsByAFifthPerTick)
{
    std::array<std::atomic<float>, 3> values {};
    MeterComponent meter (values.data(), 1, "OUT");
    const auto& theme = mutableTheme();

    // The kind also selects the slot: kind 1 reads values[1] and kind 2 below reads linear[2]. The
    // meter sees later stores, so the array must outlive it.
    values[1] = 1.0f;
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getDisplayLevel(), 1.0f);
    EXPECT_EQ (meter.barColour(), theme.danger);

    values[1] = 0.0f;
    for (int tick = 0; tick < 10; ++tick)
        meter.timerCallback();
    // Ten ticks at four fifths each leave 0.8^10, about 0.107, of the full level.
    EXPECT_NEAR (meter.getDisplayLevel(), std::pow (0.8f, 10.0f), 1.0e-6f);
    EXPECT_EQ (meter.barColour(), theme.accent);

    values[1] = 0.5f;
    meter.timerCallback();
    EXPECT_NEAR (meter.getDisplayLevel(), 0.8997f, 1.0e-4f);
    EXPECT_EQ (meter.barColour(), theme.accent);

    std::array<std::atomic<float>, 3> linear {};
    linear[2] = 18.0f;
    MeterComponent kindTwo (linear.data(), 2, "GR");
    kindTwo.timerCallback();
    EXPECT_FLOAT_EQ (kindTwo.getDisplayLevel(), 1.0f);
    // A full kind 2 meter keeps the dim accent, unlike kind 1, which turns to the danger colour at
    // full level.
    EXPECT_EQ (kindTwo.barColour(), theme.accentDim);
}

TEST (Meter, PaintsTroughBarAndCaption)
{
    std::array<std::atomic<float>, 3> values {};
    values[1] = 0.5f;
    MeterComponent meter (values.data(), 1, "OUT");
    meter.setSize (52, 44);
    meter.timerCallback();

    const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
    const auto& theme = mutableTheme();
    // bar area: x 2, y 2, 48 x 25; the bar fills its lower 0.9, from y 4.5
    EXPECT_EQ (image.getPixelAt (26, 3).getARGB(), theme.track.getARGB());
    EXPECT_EQ (image.getPixelAt (26, 20).getARGB(), theme.accent.getARGB());
    EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0);

    std::array<std::atomic<float>, 3> none {};
    MeterComponent small (none.data(), 1, "OUT");
    // At a height of 44 the trough gets 25 pixels and 19 go elsewhere, so a height of 19 leaves
    // nothing to draw there.
    small.setSize (30, 19);
    const auto tiny = small.createComponentSnapshot (small.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (tiny.getPixelAt (15, 2).getAlpha(), 0);
}
