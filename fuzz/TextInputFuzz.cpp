// Rich text and text fields: any text a person or another device's chat supplies is parsed, laid out and
// typed into a field; the field keeps to its content kind and length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "platform/Scheduler.h"
#include "ui/InputField.h"
#include "ui/Label.h"
#include "ui/RichText.h"
#include "ui/Stage.h"
#include "ui/TextMetrics.h"
#include "ui/Utf8.h"

using namespace Qel::Kestrav::Vantora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Fuzz::FuzzInput in(bytes, size);
    const bool wrap = in.Flag();
    const float width = static_cast<float>(in.Between(0, 1200));
    const bool digitsOnly = in.Flag();
    // Only lengths above 0 are checked as a limit below. The draws of -1 and 0 exercise a field
    // without that check.
    const int maxLength = in.Between(-1, 40);
    const std::string text = in.Text(4096);

    const std::vector<Ui::TextRun> runs = Ui::ParseRichText(text);
    // Each run must hold text and differ from the one before in boldness or size. Two equal
    // neighbours would mean the parser split a run for nothing.
    for (std::size_t k = 0; k < runs.size(); ++k) {
        Fuzz::Require(!runs[k].text.empty(), "an empty run");
        if (k > 0) {
            Fuzz::Require(runs[k].bold != runs[k - 1].bold || runs[k].size != runs[k - 1].size,
                          "neighbouring runs of one style were not merged");
        }
    }

    // The scheduler and the metrics come before the stage that is built from them, so they are
    // destroyed after it.
    Platform::Scheduler scheduler;
    const Ui::ApproximateMetrics metrics;
    Ui::Stage stage(scheduler, metrics);
    Ui::Label& label = stage.Root().Add<Ui::Label>("label", text);
    label.SetWrap(wrap);
    label.SetSize({width, 400});
    (void)label.Layout(metrics);

    Ui::InputField& field = stage.Root().Add<Ui::InputField>("field");
    field.SetContent(digitsOnly ? Ui::InputField::Content::Integer : Ui::InputField::Content::Any);
    field.SetMaxLength(maxLength);
    stage.SetFocus(&field);
    while (!in.Empty()) {
        switch (in.Between(0, 3)) {
            case 0:
                stage.Backspace();
                break;
            case 1:
                stage.Enter();
                // Focus is given back after Enter, so that the next steps type into the field
                // whatever Enter did with the focus.
                stage.SetFocus(&field);
                break;
            case 2:
                // Replaces the whole content without going through the stage's typing, and the
                // same limits must hold on both ways in.
                field.SetText(in.Text(64));
                break;
            default:
                stage.TextInput(in.Text(16));
        }
        const std::string& held = field.Text();
        if (maxLength > 0) {
            // Counts characters, not bytes: "é" takes two bytes in UTF-8 but uses up one place.
            Fuzz::Require(Ui::Utf8::CountCharacters(held) <= static_cast<std::size_t>(maxLength),
                          "a field holds more characters than its maximum");
        }
        if (digitsOnly) {
            // A sign is refused as well: "-5" in an integer field would fail here.
            Fuzz::Require(held.find_first_not_of("0123456789") == std::string::npos,
                          "a number field holds more than digits");
        }
    }
    return 0;
}
