/*
 * Runs a replay script line by line against a simulated HID backend and one device component,
 * printing what the component writes. Run parses each line and hands it to Execute, which returns
 * false with a status to stop the run. Device, unplug and create act on the backend or make the
 * component, and every other command needs a live component. Output reports reach Print through
 * the backend's report sink, and remote-control calls reach it through the component's callback.
 * Print serializes both on a mutex and drops them once the destructor has cleared m_printing.
 */
#include "server/replay/ReplayRunner.h"

#include <chrono>
#include <cstdio>
#include <istream>
#include <ostream>

#include "server/replay/PictureFile.h"

namespace replay {
namespace {

// The reading thread hands a report on at once; this only guards against a
// hang.
constexpr std::chrono::seconds kInputTimeout{10};

// Formats bytes as two-digit lowercase hex joined by single spaces, so {0x01, 0xab} gives "01 ab"
// and an empty span gives "". The four-char buffer holds two digits and the terminator.
std::string HexLine(std::span<const BYTE> bytes) {
  std::string line;
  for (BYTE byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    if (!line.empty()) {
      line += ' ';
    }
    line += digits;
  }
  return line;
}

}  // namespace

ReplayRunner::ReplayRunner(std::filesystem::path folder, std::ostream& out, std::ostream& err)
    : m_folder(std::move(folder)),
      m_out(out),
      m_err(err),
      m_sim(std::make_shared<hid::SimulatedBackend>()) {
  m_sim->SetRecording(false);
  // The sink ignores the device path and prints each written report as one hex line. Print's lock
  // keeps lines whole if reports and ir calls arrive from different threads.
  m_sim->SetReportSink(
      [this](const std::string&, std::span<const BYTE> bytes) { Print(HexLine(bytes)); });
}

ReplayRunner::~ReplayRunner() {
  // The script's end destroys nothing: what the component writes on its way
  // out is not part of the replay.
  {
    // Clearing m_printing under the lock before resetting the component drops every line the
    // component produces while shutting down, including one already waiting on the lock.
    std::lock_guard lock(m_outMutex);
    m_printing = false;
  }
  m_pixtor.reset();
}

void ReplayRunner::Print(const std::string& line) {
  std::lock_guard lock(m_outMutex);
  if (m_printing) {
    m_out << line << '\n';
  }
}

int ReplayRunner::Run(std::istream& script) {
  std::string line;
  int lineNumber = 0;
  // Lines are numbered from 1 for messages. A malformed line stops the run before it is executed.
  while (std::getline(script, line)) {
    ++lineNumber;
    ReplayCommand command;
    std::string error;
    if (!ParseReplayLine(line, command, error)) {
      // Standard output is flushed first, so every line printed before the fault comes out ahead
      // of the message.
      m_out.flush();
      m_err << "line " << lineNumber << ": " << error << '\n';
      return kMalformed;
    }
    int status = kOk;
    // status stays kOk unless Execute returns false.
    if (!Execute(command, lineNumber, status)) {
      return status;
    }
  }
  m_out.flush();
  return kOk;
}

bool ReplayRunner::Execute(const ReplayCommand& command, int lineNumber, int& status) {
  using Kind = ReplayCommand::Kind;
  switch (command.kind) {
    case Kind::None:
      return true;
    case Kind::Device:
      // The parsed numbers are vid, pid and input report length, each narrowed to WORD.
      m_sim->AddDevice(static_cast<WORD>(command.numbers[0]), static_cast<WORD>(command.numbers[1]),
                       static_cast<WORD>(command.numbers[2]));
      return true;
    case Kind::Unplug: {
      // The held device is preferred. Without a component or a held device, the first present
      // device that TPixtor::IsDisplayDevice accepts is taken. When neither exists, nothing is
      // removed.
      std::string target = m_pixtor ? m_pixtor->HeldDevicePath() : std::string();
      if (target.empty()) {
        for (const std::string& path : m_sim->Present()) {
          if (orvane::TPixtor::IsDisplayDevice(m_sim->Info(path))) {
            target = path;
            break;
          }
        }
      }
      if (!target.empty()) {
        m_sim->RemoveDevice(target);
      }
      return true;
    }
    case Kind::Create:
      // A create while a component exists is ignored. A creation failure stops the run with
      // kFailed and the result's reason.
      if (!m_pixtor) {
        auto made =
            orvane::TPixtor::Create(hid::ControllerConfig{{m_sim}, hid::Notifications::Immediate});
        if (!made) {
          m_out.flush();
          m_err << "line " << lineNumber << ": " << made.Error() << '\n';
          status = kFailed;
          return false;
        }
        m_pixtor = std::move(*made);
        // Each call prints in decimal, so type 4, key 12 with toggle on gives "ir 4 12 1".
        m_pixtor->SetOnIrCommand([this](BYTE type, BYTE key, bool toggle) {
          Print("ir " + std::to_string(type) + " " + std::to_string(key) + " " +
                (toggle ? "1" : "0"));
        });
      }
      return true;
    default:
      break;
  }
  // Every other command needs a component.
  if (!m_pixtor) {
    return true;
  }
  switch (command.kind) {
    case Kind::Notify:
      m_sim->RaiseDeviceChange();
      break;
    case Kind::Destroy:
      // Destroy runs while printing is on, so what the component writes on its way out is printed,
      // unlike at the runner's destruction.
      m_pixtor.reset();
      break;
    case Kind::Picture: {
      orvane::Picture picture;
      std::string error;
      // An absolute FILE is used as it stands. A relative one is joined to the script's folder.
      const std::filesystem::path file = std::filesystem::path(command.file).is_absolute()
                                             ? std::filesystem::path(command.file)
                                             : m_folder / command.file;
      if (!LoadPicture(file, picture, error)) {
        m_out.flush();
        m_err << "line " << lineNumber << ": " << error << '\n';
        status = kFailed;
        return false;
      }
      m_pixtor->SetBitmap(picture);
      break;
    }
    case Kind::Rotate:
      m_pixtor->SetRotate180(command.numbers[0] != 0);
      break;
    case Kind::Led: {
      const bool lit = command.numbers[1] != 0;
      // Numbers 1 to 4 select their own LED. Every other value, 5 included, selects LED 5.
      switch (command.numbers[0]) {
        case 1:
          m_pixtor->SetLed1(lit);
          break;
        case 2:
          m_pixtor->SetLed2(lit);
          break;
        case 3:
          m_pixtor->SetLed3(lit);
          break;
        case 4:
          m_pixtor->SetLed4(lit);
          break;
        default:
          m_pixtor->SetLed5(lit);
          break;
      }
      break;
    }
    case Kind::OnOff:
      m_pixtor->OnOff(command.numbers[0] != 0);
      break;
    case Kind::Input: {
      const std::string held = m_pixtor->HeldDevicePath();
      if (held.empty()) {
        break;
      }
      // The held device's input report length sets the report size. Without a held device the
      // input is dropped.
      const std::size_t length = m_sim->Info(held).inputReportByteLength;
      // A longer byte list is a malformed line with status 2. A shorter one is padded with zeros,
      // so length 8 and "02 10" deliver 02 10 00 00 00 00 00 00.
      if (command.bytes.size() > length) {
        m_out.flush();
        m_err << "line " << lineNumber << ": " << command.bytes.size()
              << " bytes, more than the held device's input report length " << length << '\n';
        status = kMalformed;
        return false;
      }
      std::vector<BYTE> report(command.bytes.begin(), command.bytes.end());
      report.resize(length, 0);
      m_sim->DeliverInput(held, std::move(report));
      // Waiting until the report is handled lets any output it causes print before the next script
      // line runs.
      m_sim->WaitInputHandled(held, kInputTimeout);
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace replay
