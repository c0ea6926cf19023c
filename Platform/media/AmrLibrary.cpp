// The AMR narrow-band codec (voice messages), opened when a voice message is first
// recorded or played instead of at program start. Callers use the codec's own functions
// as its headers declare them; the definitions below stand in for the library's and
// forward to it. Without the library a coder cannot be made (init gives null), which
// callers already treat as a failed conversion.
#include "Platform/base/SharedLibrary.hpp"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

namespace media {

namespace {

#define VRQ_AMR_FUNCTIONS(X)  \
  X(Decoder_Interface_init)   \
  X(Decoder_Interface_exit)   \
  X(Decoder_Interface_Decode) \
  X(Encoder_Interface_init)   \
  X(Encoder_Interface_exit)   \
  X(Encoder_Interface_Encode)

struct AmrLibrary {
#define VRQ_AMR_POINTER(name) decltype(&::name) name = nullptr;
  VRQ_AMR_FUNCTIONS(VRQ_AMR_POINTER)
#undef VRQ_AMR_POINTER
  bool loaded = false;
};

// Opened and bound once, by the first call from any thread; kept for the process's life.
const AmrLibrary& amr() {
  static const AmrLibrary* library = [] {
    auto* l = new AmrLibrary;
    auto opened = base::SharedLibrary::open("libopencore-amrnb.so.0");
    bool bound = opened.loaded();
#define VRQ_AMR_BIND(name) bound = opened.bind(l->name, #name) && bound;
    VRQ_AMR_FUNCTIONS(VRQ_AMR_BIND)
#undef VRQ_AMR_BIND
    l->loaded = bound;
    return l;
  }();
  return *library;
}

}  // namespace

}  // namespace media

extern "C" {

void* Decoder_Interface_init(void) {
  return media::amr().loaded ? media::amr().Decoder_Interface_init() : nullptr;
}
void Decoder_Interface_exit(void* state) {
  media::amr().Decoder_Interface_exit(state);  // only for a state init made
}
void Decoder_Interface_Decode(void* state, const unsigned char* in, short* out, int bfi) {
  media::amr().Decoder_Interface_Decode(state, in, out, bfi);
}
void* Encoder_Interface_init(int dtx) {
  return media::amr().loaded ? media::amr().Encoder_Interface_init(dtx) : nullptr;
}
void Encoder_Interface_exit(void* state) {
  media::amr().Encoder_Interface_exit(state);
}
int Encoder_Interface_Encode(void* state, enum Mode mode, const short* speech, unsigned char* out, int forceSpeech) {
  return media::amr().Encoder_Interface_Encode(state, mode, speech, out, forceSpeech);
}

}  // extern "C"
