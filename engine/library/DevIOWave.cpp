// The device list's WAVE sound files and sound playing: the WAVE reader and writer of
// MMIO devices and _playsnd. Every size read from a file is checked against the file
// before anything is allocated or read.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/DevIOList.h"
#include "engine/library/SingleDevIO.h"
#include "platform/sound/RiffFile.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/system/MessageBox.h"

namespace {

// The sound the reader delivers: channel count, bits per sample and sample rate from the format
// chunk, and the data chunk's bytes exactly as stored.
struct WaveData {
    int channels = 0;
    int bits = 0;
    int rate = 0;
    std::vector<unsigned char> bytes;
};

// One failed check of the reader: its number, and the text printed (or shown in a box).
struct WaveFailure {
    // Zero means success; readWave stores a nonzero check as waveError_, and box selects a message
    // box over printed text.
    int check = 0;
    std::string text;
    bool box = false;
};

// Little-endian decoding: bytes 0x34 0x12 give 0x1234.
uint16_t get16(const unsigned char* b) { return uint16_t(b[0] | b[1] << 8); }

uint32_t get32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Little-endian encoding, low byte first; only the low 16 bits of v are stored.
void put16(unsigned char* b, uint32_t v) {
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}

void put32(unsigned char* b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[k] = uint8_t(v >> (8 * k));
}

// Formats up to two long values; snprintf cuts off anything beyond 199 characters.
std::string printed(const char* format, long a, long b = 0) {
    char line[200];
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

// Reads the next sound of a RIFF WAVE file: its format and all its data bytes.
WaveFailure readWaveFile(RiffFile& file, int32_t& riffEntered, RiffFile::Chunk& riff, RiffFile::Chunk& chunk,
                         WaveData& out) {
    // Only the first read on a file enters the RIFF form. riffEntered, riff and chunk live with
    // the caller (the device, for readWave), so later calls look for the next 'fmt ' chunk inside
    // the same form.
    if (riffEntered == 0) {
        riff.formType = RiffFile::code("WAVE");
        if (!file.descendRiff(riff)) return {5, "This is not a WAVE file.", true};
        riffEntered = 1;
    }
    chunk.id = RiffFile::code("fmt ");
    if (!file.descendChunk(chunk, riff)) return {1, printed("WAVE file is corrupted (%ld)\r\n", 1)};
    // The reader needs the first 16 bytes of the format: tag, channels, rate, byte rate, block
    // align and bits.
    if (chunk.size < 16) return {2, "'fmt ' chunk too small for PCM file."};
    unsigned char format[16];
    const int64_t got = file.read(format, 16);
    if (got != 16) return {2, printed("Failed to read format chunk (%ld != %ld)\r\n", long(got), 16)};
    const int tag = get16(format);
    out.channels = get16(format + 2);
    // A rate above the int range is clamped to 0x7FFFFFFF instead of wrapping negative.
    out.rate = int(get32(format + 4) > 0x7FFFFFFFu ? 0x7FFFFFFF : get32(format + 4));
    out.bits = get16(format + 14);
    // Tag 1 is uncompressed PCM; after it, only mono or stereo with 8 or 16 bits passes.
    if (tag != 1) return {3, printed("The file is not a PCM file (%ld)\r\n", tag)};
    if (out.channels != 1 && out.channels != 2)
        return {4, printed("The file is not a mono/stereo PCM file (%ld)\r\n", out.channels)};
    if (out.bits != 8 && out.bits != 16)
        return {5, printed("The file is not an 8bit or 16bit PCM file (%ld)\r\n", out.bits)};
    // Leaving the format chunk first lets the search for 'data' start after it.
    file.ascend(chunk);
    chunk.id = RiffFile::code("data");
    if (!file.descendChunk(chunk, riff)) return {6, printed("WAVE file has no data chunk (%ld)\r\n", 1)};
    if (chunk.size == 0) return {7, "WAVE file data chunk has no data\r\n"};
    // A size the file cannot hold is refused before the buffer is allocated.
    const int64_t available = file.length() - file.position();
    if (int64_t(chunk.size) > available)
        return {9, printed("Failed to read data chunk (%ld != %ld)\r\n", long(available > 0 ? available : 0),
                           long(chunk.size))};
    // resize can still throw for a size the file does hold; that becomes check 8 instead of
    // escaping.
    try {
        out.bytes.resize(chunk.size);
    } catch (const std::bad_alloc&) {
        return {8, printed("Out of memory (%ld)\r\n", long(chunk.size))};
    }
    const int64_t read = file.read(out.bytes.data(), chunk.size);
    if (read != int64_t(chunk.size))
        return {9, printed("Failed to read data chunk (%ld != %ld)\r\n", long(read), long(chunk.size))};
    // Ascending past the data chunk positions the file for the next sound on a later call.
    file.ascend(chunk);
    return {};
}

}  // namespace

// A device without a RIFF file returns here with no result and no error set by this method; a
// wrong handle is left to argumentDevice.
void DevIOList::readWave(Call& c) {
    if (c.args.size() < 2) {
        engine_->setErrorCode(errorArgumentCount);
        return;
    }
    SingleDevIO* dev = argumentDevice(c, SingleDevIO::Mmio);
    if (dev == nullptr || dev->waveFile == nullptr) return;
    WaveData wave;
    const WaveFailure failure = readWaveFile(*dev->waveFile, dev->riffEntered, dev->riffChunk, dev->chunk, wave);
    if (failure.check != 0) {
        // The failure goes to a box or to printed output, and the call produces no result.
        waveError_ = failure.check;
        if (failure.box)
            numora::showMessageBox(failure.text.c_str(), nullptr, numora::mbIconExclamation);
        else
            engine_->printText(failure.text.c_str(), 1);
        return;
    }
    // Bytes per frame: stereo 16-bit gives 4, so a 10-byte data chunk gives 2 frames and its last
    // 2 bytes are dropped.
    const int frameBytes = wave.channels * wave.bits / 8;
    const int64_t frames = int64_t(wave.bytes.size()) / frameBytes;
    // This keeps channels × frames within the engine's element limit, so the int cast of frames
    // and the matrix request stay in range.
    if (frames > NumericArray::kMaxElements / wave.channels) {
        engine_->setErrorCode(errorOperationFailed);
        return;
    }
    DoubleArray* samples = engine_->newFilledRealMatrix(wave.channels, int(frames), 0.0);
    // An empty sound (fewer bytes than one frame) may leave samples null; setArray then keeps the
    // slot as it is.
    if (samples == nullptr && frames > 0) {
        engine_->setErrorCode(errorOperationFailed);
        return;
    }
    const unsigned char* b = wave.bytes.data();
    for (int64_t f = 0; f < frames; ++f) {
        for (int ch = 0; ch < wave.channels; ++ch) {
            // k walks the samples in file order, channel within frame.
            const int64_t k = f * wave.channels + ch;
            // 8-bit samples are unsigned around 128, and 16-bit ones are signed little-endian.
            // Scaling by 1/128 or 1/32768 maps both into [-1, 1): byte 0 gives -1.0, and 0x7FFF
            // gives 32767/32768.
            const double x = wave.bits == 8 ? (b[k] - 128) * 0.0078125 : int16_t(get16(b + 2 * k)) * 3.0517578125e-05;
            samples->data()[f * wave.channels + ch] = x;
        }
    }
    c.produced = 1;
    setArray(c, 0, samples, false);
}

void DevIOList::writeWave(Call& c) {
    if (c.args.size() < 2) {
        engine_->setErrorCode(errorArgumentCount);
        return;
    }
    SingleDevIO* dev = argumentDevice(c, SingleDevIO::Mmio);
    if (dev == nullptr || dev->waveFile == nullptr) return;
    // The caller receives undefined values: the produced count stays as requested.
    c.produced = int(c.results.size());
    // A non-array second argument gives zero rows and frames, so an empty data chunk is written
    // with two channels.
    const NumericArray* a = c.args[1]->array();
    const int rows = a != nullptr ? a->rows() : 0;
    const int64_t frames = a != nullptr ? a->cols() : 0;
    // One row gives mono; rows beyond the second are ignored.
    const int channels = rows == 1 ? 1 : 2;
    int rate = 22050, bits = 16;
    if (c.args.size() > 2) {
        const std::vector<double> given = toNumbers(c.args[2], 2);
        if (!given.empty()) {
            int64_t k = 0;
            // The constant is 1/11025: the rate is read as a count of 11025 Hz steps, and only 1,
            // 2 or 4 steps (11025, 22050, 44100) are kept. Anything else becomes 11025.
            QalixProgram::checkedCount((given[0] + 0.5) * 9.070294784580499e-05, 1000, k);
            rate = (k == 1 || k == 2 || k == 4) ? int(k) * 11025 : 11025;
        }
        if (given.size() > 1) {
            int64_t w = 0;
            QalixProgram::checkedCount(given[1] + 0.5, INT64_MAX / 2, w);
            // Only the low 16 bits of the rounded width count, and any width other than 8 or 16
            // falls back to 16.
            const int16_t width = int16_t(uint64_t(w) & 0xFFFFu);
            bits = (width == 8 || width == 16) ? width : 16;
        }
    }
    const int blockAlign = channels * bits / 8;
    // For example, 1000 stereo 16-bit frames give 4 × 1000 = 4000 bytes.
    const int64_t dataSize = int64_t(blockAlign) * frames;
    std::vector<unsigned char> data;
    try {
        data.resize(size_t(dataSize));
    } catch (const std::bad_alloc&) {
        numora::showMessageBox("Out of memory.", nullptr, numora::mbIconExclamation);
        return;
    }
    for (int64_t f = 0; f < frames; ++f) {
        for (int ch = 0; ch < channels; ++ch) {
            const double x = ch < rows ? a->realAt(ch, int(f)) : 0.0;
            // NaN is stored as silence. Other values are scaled and truncated toward zero, so
            // 0.9999 at 16 bits gives 32764, and 1.0 gives 32768, which is then clipped to 32767.
            const double scaled = std::isnan(x) ? 0.0 : std::trunc(x * (bits == 8 ? 128.0 : 32768.0));
            unsigned char* at = data.data() + f * blockAlign + ch * (bits / 8);
            // Clipped at both ends: a value below -1 stores the lowest sample.
            if (bits == 8) {
                // 8-bit samples are offset by 128: -1.0 gives 0, 0.0 gives 128, and 1.0 gives 256,
                // clipped to 255.
                const double v = std::fmin(255.0, std::fmax(0.0, scaled + 128.0));
                at[0] = uint8_t(v);
            } else {
                const double v = std::fmin(32767.0, std::fmax(-32768.0, scaled));
                put16(at, uint16_t(int16_t(v)));
            }
        }
    }
    unsigned char format[16];
    put16(format, 1);
    put16(format + 2, uint32_t(channels));
    put32(format + 4, uint32_t(rate));
    // The byte rate is rate × blockAlign, e.g. 22050 × 4 = 88200 for stereo 16-bit.
    put32(format + 8, uint32_t(rate * blockAlign));
    put16(format + 12, uint32_t(blockAlign));
    put16(format + 14, uint32_t(bits));
    RiffFile& file = *dev->waveFile;
    RiffFile::Chunk riff, fmt, body;
    riff.formType = RiffFile::code("WAVE");
    fmt.id = RiffFile::code("fmt ");
    body.id = RiffFile::code("data");
    // errno is cleared so the status carries this write's own error, or EIO when the failing step
    // set none.
    errno = 0;
    // The size guard keeps the data plus the headers within RIFF's 32-bit sizes. The steps then
    // run in file order and stop at the first failure; each chunk is ascended before the next one
    // opens, and the RIFF form is ascended last.
    const bool ok = dataSize <= int64_t(UINT32_MAX) - 64 && file.createChunk(riff, true) &&
                    file.createChunk(fmt, false) && file.write(format, 16) == 16 && file.ascend(fmt) &&
                    file.createChunk(body, false) && file.write(data.data(), dataSize) == dataSize &&
                    file.ascend(body) && file.ascend(riff);
    if (!ok) {
        waveError_ = 1;
        dev->setStatus(errno != 0 ? errno : EIO, "Write error - device full?)");
    }
}

// Every failure after the name is accepted is printed as one line instead of setting an engine
// error.
void DevIOList::playSound(Call& c) {
    if (c.args.empty()) {
        engine_->setErrorCode(errorArgumentCount);
        return;
    }
    const std::string name = toText(c.args[0], SingleDevIO::nameBytes);
    if (name.empty()) {
        engine_->setErrorCode(errorInvalidOperand);
        return;
    }
    RiffFile file;
    WaveData wave;
    // A fresh RIFF state makes the reader enter the form and take the file's first sound.
    int32_t entered = 0;
    RiffFile::Chunk riff, chunk;
    std::string reason;
    if (!file.open(name.c_str(), false)) {
        reason = "could not open " + name;
    } else {
        const WaveFailure failure = readWaveFile(file, entered, riff, chunk, wave);
        // Failures flagged for a box are printed here too; the trailing CR/LF is stripped because
        // the print below adds its own.
        reason = failure.text;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    }
    if (reason.empty()) {
        SoundPlayer::Sound sound;
        sound.channels = wave.channels;
        sound.rate = wave.rate;
        sound.bits = wave.bits;
        sound.bytes = std::move(wave.bytes);
        // NUMORA_SOUND_DEVICE, when set and non-empty, names the output device; otherwise
        // "default" is used.
        const char* configured = std::getenv("NUMORA_SOUND_DEVICE");
        // play answers an empty string on success; any other answer is the reason printed below.
        reason = player_->play(configured != nullptr && configured[0] != 0 ? configured : "default", std::move(sound));
    }
    if (!reason.empty()) engine_->printText(("Sound not played: " + reason + "\r\n").c_str(), 1);
}
