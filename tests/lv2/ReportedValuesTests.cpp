/*
 * Loads a fresh host for a bundle, runs blocks and compares the reports collected from them with a
 * map from property URI to expected value. The expected maps start from defaultsOf or
 * distinctValues, and reportsAre judges both directions: nothing absent, nothing extra. Where a
 * test looks at later reports, it first runs one block to drain the initial ones, which would
 * otherwise mix with those under test. Each test runs once for every row of bundlesUnderTest.
 */
#include "LilvHost.h"

#include "Presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

// What an LV2 host learns of the plug-in's parameter values from the
// patch:Set reports in its atom output: unasked on the first run, in answer
// to a patch:Get, after a state restore and after a preset, and over several
// blocks when the output is small.
namespace
{
    // The presets are held as a function to call inside a test, so building this table does not
    // depend on the preset list being initialised first.
    struct BundleUnderTest
    {
        const char* name;  // for the test names
        const char* bundle;
        const char* uri;
        size_t numParameters;
        const std::vector<Presets::Preset>& (*factoryPresets)();
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // BundleUnderTest; otherwise a failure prints the struct's raw bytes.
    void PrintTo (const BundleUnderTest& bundle, std::ostream* stream)
    {
        *stream << bundle.name << " (" << bundle.uri << ")";
    }

    // The parameter count is written out, not read from the bundle: the expected values come from
    // the bundle too, so a lost parameter could otherwise go unnoticed. It has to follow any
    // change in the number of parameters.
    const BundleUnderTest bundlesUnderTest[] {
        { "Zabro", ZABRO_LV2_BUNDLE, ZABRO_LV2_URI, 23, &Presets::getFactoryPresets },
        { "ZabroMulti", ZABRO_MULTI_LV2_BUNDLE, ZABRO_MULTI_LV2_URI, 23, &Presets::getFactoryPresets },
    };

    using Values = std::map<std::string, float>;

    class ReportedValues : public ::testing::TestWithParam<BundleUnderTest>
    {
    protected:
        std::unique_ptr<LilvHost> load (std::uint32_t atomOutputCapacity = 0) const
        {
            return std::make_unique<LilvHost> (GetParam().bundle, GetParam().uri, atomOutputCapacity);
        }

        std::string propertyOf (const juce::String& parameterID) const
        {
            return GetParam().uri + std::string (":") + parameterID.toStdString();
        }
    };

    Values defaultsOf (const LilvHost& host)
    {
        Values values;
        for (const auto& property : host.properties())
            values[property.uri] = property.defaultValue;
        return values;
    }

    // A value of its own for each property, on a 1/20 grid of its range (on the
    // grid of every parameter's step) and away from its default.
    Values distinctValues (const LilvHost& host)
    {
        Values values;
        int index = 0;
        for (const auto& property : host.properties())
        {
            // 7 and 19 share no factor, so the steps run through 1 to 19 in a scattered order
            // before repeating: 1, 8, 15, 3 and so on.
            auto step = 1 + (7 * index++) % 19;
            const auto at = [&property] (int k) { return property.minimum + (property.maximum - property.minimum) * static_cast<float> (k) / 20.0f; };
            // A step that hits the default moves up by one: on a range of 0 to 1 with default 0.4,
            // step 8 becomes 9 and gives 0.45. From 19 it reaches 20, the maximum, which is still
            // in range.
            if (std::abs (at (step) - property.defaultValue) < 1.0e-6f)
                ++step;
            values[property.uri] = at (step);
        }
        return values;
    }

    // Every property reported once, each with the expected value.
    ::testing::AssertionResult reportsAre (const std::vector<LilvHost::Report>& reports, const Values& expected)
    {
        std::ostringstream faults;
        Values reported;

        for (const auto& report : reports)
            if (! reported.emplace (report.property, report.value).second)
                faults << report.property << " reported twice; ";

        for (const auto& [property, value] : expected)
        {
            // The tolerance is absolute up to a magnitude of 1 and relative above it: 0.0001 for
            // 0.5, but 0.02 for 200.
            const auto found = reported.find (property);
            if (found == reported.end())
                faults << property << " not reported; ";
            else if (std::abs (found->second - value) > 1.0e-4f * std::max (1.0f, std::abs (value)))
                faults << property << " reported " << found->second << ", holds " << value << "; ";
        }

        for (const auto& [property, value] : reported)
            if (expected.count (property) == 0)
                faults << property << " (" << value << ") reported unasked; ";

        if (faults.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << faults.str();
    }
}

TEST_P (ReportedValues, FirstRunReportsEveryParameterAtItsDefaultOnce)
{
    const auto host = load();
    ASSERT_TRUE (host->isLoaded());
    ASSERT_EQ (host->properties().size(), GetParam().numParameters);

    const auto first = host->run();
    EXPECT_TRUE (first.wellFormed);
    EXPECT_TRUE (reportsAre (first.reports, defaultsOf (*host)));

    const auto second = host->run();
    EXPECT_TRUE (second.wellFormed);
    EXPECT_TRUE (second.reports.empty()) << second.reports.size() << " reports in the second run";
}

TEST_P (ReportedValues, PatchGetIsAnsweredWithTheCurrentValues)
{
    const auto host = load();
    ASSERT_TRUE (host->isLoaded());
    host->run();

    // Values the host sets are applied without an echo ...
    const auto values = distinctValues (*host);
    for (const auto& [property, value] : values)
        host->sendPatchSet (property, value);
    const auto afterSet = host->run();
    EXPECT_TRUE (afterSet.reports.empty()) << afterSet.reports.size() << " values echoed";

    // ... and a patch:Get for all of them, or for one, returns what the plug-in holds.
    host->sendPatchGet();
    const auto all = host->run();
    EXPECT_TRUE (all.wellFormed);
    EXPECT_TRUE (reportsAre (all.reports, values));

    const auto& one = host->properties().back().uri;
    // Reports for other properties would fail here as unasked.
    host->sendPatchGet (one);
    const auto single = host->run();
    EXPECT_TRUE (single.wellFormed);
    EXPECT_TRUE (reportsAre (single.reports, { { one, values.at (one) } }));
}

TEST_P (ReportedValues, RestoredStateIsReportedWhole)
{
    // Every other parameter moves away from its default before the save.
    const auto original = load();
    ASSERT_TRUE (original->isLoaded());
    auto expected = defaultsOf (*original);

    int index = 0;
    for (const auto& [property, value] : distinctValues (*original))
    {
        // Leaving the odd ones at their defaults shows whether a restore reports unchanged
        // parameters too; of 23, 12 move and 11 stay.
        if (index++ % 2 == 0)
        {
            original->sendPatchSet (property, value);
            expected[property] = value;
        }
    }

    // The plug-in receives the values in this run, so it has to come before the save.
    original->run();
    const auto saved = original->saveState();
    ASSERT_NE (saved, nullptr);

    const auto host = load();
    ASSERT_TRUE (host->isLoaded());
    host->run();

    host->restoreState (*saved);
    const auto restored = host->run();
    EXPECT_TRUE (restored.wellFormed);
    EXPECT_TRUE (reportsAre (restored.reports, expected));
}

TEST_P (ReportedValues, ProgramChangeReportsTheProgramsValues)
{
    const auto& factoryPresets = GetParam().factoryPresets();
    ASSERT_FALSE (factoryPresets.empty());

    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name.toStdString());
        // A new host for each preset keeps one program's values from covering for a value the next
        // fails to set.
        const auto host = load();
        ASSERT_TRUE (host->isLoaded());

        auto published = host->presets();
        const auto found = published.find (preset.name.toStdString());
        ASSERT_NE (found, published.end()) << "the bundle publishes no preset with this label";

        // The parameters the program leaves alone are reported as well, at their defaults.
        auto expected = defaultsOf (*host);
        // at throws for a parameter the bundle does not publish, where operator[] would quietly
        // add it.
        for (const auto& [parameterID, value] : preset.values)
            expected.at (propertyOf (parameterID)) = value;

        host->run();
        host->restoreState (*found->second);
        const auto afterProgram = host->run();
        EXPECT_TRUE (afterProgram.wellFormed);
        EXPECT_TRUE (reportsAre (afterProgram.reports, expected));
    }
}

TEST_P (ReportedValues, ReportsThatDoNotFitGoOutOverTheFollowingBlocks)
{
    // Room for a few reports per block.
    constexpr std::uint32_t smallCapacity = 400;
    const auto host = load (smallCapacity);
    ASSERT_TRUE (host->isLoaded());

    std::vector<LilvHost::Report> received;
    int blocks = 0;
    bool everyBlockCarriedSome = true;

    // The limit of 50 ends the loop when a plug-in stops reporting too early.
    for (; blocks < 50 && received.size() < host->properties().size(); ++blocks)
    {
        const auto output = host->run();
        ASSERT_TRUE (output.wellFormed) << "block " << blocks;
        ASSERT_LE (output.bytesWritten, smallCapacity);
        everyBlockCarriedSome = everyBlockCarriedSome && ! output.reports.empty();
        received.insert (received.end(), output.reports.begin(), output.reports.end());
    }

    // Guards the test itself: if one block held everything, nothing would have been carried over.
    EXPECT_GT (blocks, 1) << "every report fit into one small block";
    EXPECT_TRUE (everyBlockCarriedSome);
    // All blocks are judged as one list, so a report sent again in a later block counts as a
    // duplicate.
    EXPECT_TRUE (reportsAre (received, defaultsOf (*host)));
}

// The row's name becomes part of the test's name, so it must be unique and is best kept to letters
// and digits.
INSTANTIATE_TEST_SUITE_P (Bundles, ReportedValues, ::testing::ValuesIn (bundlesUnderTest),
                          [] (const ::testing::TestParamInfo<BundleUnderTest>& row) { return std::string (row.param.name); });
