/*
 * Reads and writes one voice's row, either as a text with one character per step or as an object
 * that adds lists for what characters cannot say. The table stepLists drives both directions: for
 * each property it holds the key, the default, and how to take the value from a step and put it
 * back. Characters are always read first, because the lists then alter steps that already exist.
 * Lists that hold only defaults are not written, and a row left with its characters alone shrinks
 * to plain text.
 */
#include "state/PatternFileRow.h"

#include "state/JsonText.h"
#include "state/OneLineObject.h"

#include <algorithm>
#include <optional>

namespace
{
    using Steps = PatternFileRow::Steps;

    const juce::Identifier stepsKey ("steps"), lengthKey ("length");

    char characterOf (const Step& step)
    {
        // A step that is on with any velocity but the accent's is written 'x'; its exact value
        // goes into the velocity list.
        return ! step.isOn() ? '.' : step.velocity == Step::accentVelocity ? 'X' : 'x';
    }

    std::optional<Step> stepOf (juce::juce_wchar character)
    {
        switch (character)
        {
            case '.': return Step::off();
            case 'x': return Step::on();
            case 'X': return Step::accent();
            default:  return std::nullopt;
        }
    }

    juce::String charactersOf (const Steps& steps, int count)
    {
        juce::String text;
        for (int index = 0; index < count; ++index)
            text << characterOf (steps[static_cast<size_t> (index)]);
        return text;
    }

    // The steps a text of `minimum` to `maximum` characters gives, the rest off.
    bool readCharacters (const juce::var& value, int minimum, int maximum, Steps& steps)
    {
        const auto text = value.toString();
        // The upper limit also keeps the index below within the array, so callers must not pass
        // more than the number of steps.
        if (! value.isString() || text.length() < minimum || text.length() > maximum)
            return false;

        // Clears the steps past the text's end, which the loop does not reach. After a refusal the
        // steps may be partly filled, and the caller has to drop them.
        steps.fill (Step::off());
        for (int index = 0; index < text.length(); ++index)
        {
            const auto step = stepOf (text[index]);
            if (! step.has_value())
                return false;
            steps[static_cast<size_t> (index)] = *step;
        }
        return true;
    }

    juce::var conditionText (const Step& step)
    {
        switch (step.condition.kind)
        {
            case StepCondition::Kind::cycle:       return juce::String (step.condition.a) + ":" + juce::String (step.condition.b);
            case StepCondition::Kind::fill:        return "FILL";
            case StepCondition::Kind::withoutFill: return "!FILL";
            case StepCondition::Kind::always:      break;
        }
        // The empty text stands for a step that always plays, and is the default of the condition
        // list.
        return juce::String();
    }

    std::optional<StepCondition> conditionOf (const juce::var& value)
    {
        const auto text = value.toString();
        if (! value.isString())
            return std::nullopt;
        if (text.isEmpty())
            return StepCondition::always();
        if (text == "FILL")
            return StepCondition::fill();
        if (text == "!FILL")
            return StepCondition::withoutFill();

        // Both numbers are single digits: "3:4" gives 3 and 4, while "10:4" is refused for its
        // four characters. Anything but a digit gives -1, below every A and B that the refusal
        // text allows.
        const auto digit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9' ? static_cast<int> (c - '0') : -1; };
        if (text.length() != 3 || text[1] != ':' || ! StepCondition::isCycle (digit (text[0]), digit (text[2])))
            return std::nullopt;
        return StepCondition::cycle (digit (text[0]), digit (text[2]));
    }

    bool readWhole (const juce::var& value, int low, int high, int& property)
    {
        // The property is changed only by a valid number, and otherwise keeps what it held.
        const auto number = JsonText::wholeNumberIn (value, low, high);
        if (number.has_value())
            property = *number;
        return number.has_value();
    }

    // A list of a row object: what each step holds of one property, as the
    // file writes it, and what the file's value does to a step already read
    // from its character (false for a value the list cannot hold).
    struct StepList
    {
        juce::Identifier key;
        // If every step has this value the list is left out, so it must equal what a step read
        // from its character alone holds. For velocity, 0 means the character's own.
        juce::var byDefault;
        juce::var (*valueOf) (const Step&);
        bool (*apply) (const juce::var&, Step&);
        const char* values;     // what the list holds, as a refusal says it
    };

    // The order in which a row object writes them.
    const StepList stepLists[] {
        { "velocity", 0,
          [] (const Step& s) { return juce::var (s.velocity == Step::onVelocity || s.velocity == Step::accentVelocity ? 0 : s.velocity); },
          [] (const juce::var& v, Step& s)
          {
              int velocity = 0;
              if (! readWhole (v, 0, Step::maximumVelocity, velocity))
                  return false;
              // An 'x' with 90 gets velocity 90, and with 0 it keeps that of its character. On a
              // '.' a number is checked for its range but has no effect, so a velocity alone
              // cannot turn a step on.
              if (s.isOn() && velocity != 0)
                  s.velocity = velocity;
              return true;
          },
          "a whole number from 0 to 127" },
        { "chance", Step::maximumChance,
          [] (const Step& s) { return juce::var (s.chance); },
          [] (const juce::var& v, Step& s) { return readWhole (v, Step::minimumChance, Step::maximumChance, s.chance); },
          "a whole number from 1 to 100" },
        { "condition", juce::String(),
          [] (const Step& s) { return conditionText (s); },
          [] (const juce::var& v, Step& s)
          {
              const auto condition = conditionOf (v);
              if (condition.has_value())
                  s.condition = *condition;
              return condition.has_value();
          },
          "\"\", \"A:B\" (B from 2 to 8, A from 1 to B), \"FILL\" or \"!FILL\"" },
        { "ratchet", Step::minimumRatchet,
          [] (const Step& s) { return juce::var (s.ratchet); },
          [] (const juce::var& v, Step& s) { return readWhole (v, Step::minimumRatchet, Step::maximumRatchet, s.ratchet); },
          "a whole number from 1 to 4" },
        { "nudge", 0,
          [] (const Step& s) { return juce::var (s.nudge); },
          [] (const juce::var& v, Step& s) { return readWhole (v, -Step::maximumNudge, Step::maximumNudge, s.nudge); },
          "a whole number from -12 to 12" },
    };

    // As far as the row plays, and further to the last step that is not plain off.
    int writtenSteps (const Steps& steps, int playedLength)
    {
        // A row that plays 16 steps and has its last other step at index 19 gives 20, so steps
        // beyond the played length survive saving. Off steps that carry a chance or nudge count
        // too, as they differ from plain off.
        int count = playedLength;
        for (int index = count; index < PatternBank::maxLength; ++index)
            if (steps[static_cast<size_t> (index)] != Step::off())
                count = index + 1;
        return count;
    }

    juce::String readList (const juce::DynamicObject& row, const StepList& list, const juce::String& name, int count, Steps& steps)
    {
        // An absent list is no error: the steps stay as their characters made them.
        if (! row.hasProperty (list.key))
            return {};

        const auto* values = row.getProperty (list.key).getArray();
        if (values == nullptr || values->size() != count)
            return name + ": " + list.key.toString() + " must be a list as long as its steps (" + juce::String (count) + ")";

        // Steps are counted from 1 in the message, so index 0 is reported as step 1.
        for (int index = 0; index < count; ++index)
            if (! list.apply (values->getReference (index), steps[static_cast<size_t> (index)]))
                return name + ": " + list.key.toString() + " of step " + juce::String (index + 1) + " must be " + list.values;
        return {};
    }

    juce::String readObject (juce::DynamicObject& row, const juce::String& name, Steps& steps, int& rowLength)
    {
        // Must come before the lists, since reading characters overwrites every step. A missing
        // entry is not a text and is refused here.
        const auto& text = row.getProperty (stepsKey);
        if (! readCharacters (text, 1, PatternBank::maxLength, steps))
            return name + ": steps must be 1 to " + juce::String (PatternBank::maxLength) + " of '.', 'x' or 'X'";

        // Stands when the object has no length; a length given must be at least 1.
        rowLength = PatternBank::followsPattern;
        if (row.hasProperty (lengthKey) && ! readWhole (row.getProperty (lengthKey), 1, PatternBank::maxLength, rowLength))
            return name + ": length must be a whole number from 1 to " + juce::String (PatternBank::maxLength);

        // The number of characters, not the row's length, sets how long each list must be: 20
        // characters with a length of 12 need lists of 20.
        for (const auto& list : stepLists)
            if (const auto error = readList (row, list, name, text.toString().length(), steps); error.isNotEmpty())
                return error;

        for (const auto& property : row.getProperties())
            if (property.name != stepsKey && property.name != lengthKey
                && std::none_of (std::begin (stepLists), std::end (stepLists), [&property] (const StepList& list) { return list.key == property.name; }))
                return name + ": unknown entry " + JsonText::quoted (property.name.toString());
        return {};
    }
}

namespace PatternFileRow
{
    bool fitsVersion1 (const Steps& steps, int rowLength)
    {
        // The first 16 steps may be off, on or accented, but beyond them even a plain 'x' rules
        // version 1 out, because its text ends there.
        return rowLength == PatternBank::followsPattern
            && std::all_of (steps.begin(), steps.begin() + version1Steps, [] (const Step& step) { return step.isPlain(); })
            && std::all_of (steps.begin() + version1Steps, steps.end(), [] (const Step& step) { return step == Step::off(); });
    }

    juce::var toVersion1 (const Steps& steps)
    {
        // All 16 are written even when the pattern plays fewer, as version 1 refuses a text of any
        // other length.
        return charactersOf (steps, version1Steps);
    }

    juce::var toVersion2 (const Steps& steps, int rowLength, int patternLength)
    {
        // A row that follows a pattern of 32 writes at least 32 characters; one with its own
        // length of 12 writes at least 12.
        const int count = writtenSteps (steps, rowLength == PatternBank::followsPattern ? patternLength : rowLength);
        const auto text = charactersOf (steps, count);

        // The Ptr holds the object until the end of this function; the var returned shares it by
        // reference count and keeps it alive.
        juce::DynamicObject::Ptr row (new OneLineObject());
        row->setProperty (stepsKey, text);
        if (rowLength != PatternBank::followsPattern)
            row->setProperty (lengthKey, rowLength);

        for (const auto& list : stepLists)
        {
            juce::Array<juce::var> values;
            for (int index = 0; index < count; ++index)
                values.add (list.valueOf (steps[static_cast<size_t> (index)]));
            // A list is written whole or not at all, since readList wants one value per step: a
            // single nudge of 3 among 16 steps brings fifteen zeros with it.
            if (std::any_of (values.begin(), values.end(), [&list] (const juce::var& value) { return value != list.byDefault; }))
                row->setProperty (list.key, values);
        }

        // One property means the steps alone, which the text says just as well; a length or any
        // list keeps the object.
        if (row->getProperties().size() == 1)
            return text;
        return juce::var (row.get());
    }

    juce::String read (const juce::var& row, int fileVersion, const juce::String& name, Steps& steps, int& rowLength)
    {
        // Set before the forms part, so that version 1 rows and plain texts follow the pattern's
        // length whatever the caller passed in.
        rowLength = PatternBank::followsPattern;
        if (fileVersion == 1)
        {
            if (! readCharacters (row, version1Steps, version1Steps, steps))
                return name + " must be " + juce::String (version1Steps) + " steps of '.', 'x' or 'X'";
            return {};
        }

        if (auto* object = row.getDynamicObject())
            return readObject (*object, name, steps, rowLength);
        // Values that are neither text nor object also end here, as readCharacters refuses all but
        // strings.
        if (! readCharacters (row, 1, PatternBank::maxLength, steps))
            return name + " must be 1 to " + juce::String (PatternBank::maxLength) + " steps of '.', 'x' or 'X', or an object of them";
        return {};
    }
}
