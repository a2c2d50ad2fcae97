#include "viewer/transitions/transition_frames.h"

#include <algorithm>
#include <memory>
#include <random>

#include "platform/rounding.h"

namespace folivant {
namespace {

// Exact half sums, rounded once.
int HalfOf(int a, int b, int minus = 0) {
  return platform::RoundHalfEvenToInt((static_cast<double>(a) + b - minus) * 0.5);
}

}  // namespace

void TransitionFrame::Add(FramePicture picture, Box source, Box dest) {
  if (dest.Empty() || source.Empty() || copy_count >= 3) return;
  copies[copy_count++] = FrameCopy{picture, source, dest};
}

bool ReplaceWipe(bool forward, bool vertical, const Edges& u, int step, int k, Box& block) {
  const int sk = step * k;
  bool last = false;
  if (forward && !vertical) {
    int x = u.right - sk;
    if (x <= u.left) {
      x = u.left;
      last = true;
    }
    block = {x, u.top, sk, u.Height()};
  } else if (forward) {
    int y = u.bottom - sk;
    if (y <= u.top) {
      y = u.top;
      last = true;
    }
    block = {u.left, y, u.Width(), sk};
  } else if (!vertical) {
    // The limit is the union's right coordinate, not its width.
    last = sk >= u.right;
    block = {u.left, u.top, std::min(sk, u.right), u.Height()};
  } else {
    last = sk >= u.bottom;
    block = {u.left, u.top, u.Width(), std::min(sk, u.bottom)};
  }
  return last;
}

int CheckerboardCells(int speed) { return std::max(1, platform::RoundHalfEvenToInt(10 - speed / 2.2)); }

TransitionFrames::TransitionFrames(TransitionEffect effect, const EffectArguments& arguments, UniformDraw draw)
    : effect_(effect), a_(arguments), draw_(std::move(draw)) {
  // A step of 0 would never move anything on.
  a_.step = std::max(1, a_.step);
  if (effect_ == TransitionEffect::Checkerboard) {
    cells_ = CheckerboardCells(a_.speed);
    used_.assign(static_cast<std::size_t>(cells_) * cells_, 0);
    if (!draw_) {
      auto engine = std::make_shared<std::mt19937>(std::random_device{}());
      draw_ = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
  }
  if (effect_ == TransitionEffect::ReplaceTwice) {
    const Edges& u = a_.union_rect;
    if (a_.vertical) {
      const int half = platform::RoundHalfEvenToInt(u.Width() / 2.0);
      part_ = a_.forward ? Edges{u.left, u.left + half, u.top, u.bottom}
                         : Edges{u.right - half, u.right, u.top, u.bottom};
    } else {
      const int half = platform::RoundHalfEvenToInt(u.Height() / 2.0);
      part_ = a_.forward ? Edges{u.left, u.right, u.top, u.top + half}
                         : Edges{u.left, u.right, u.bottom - half, u.bottom};
    }
  }
  // Nothing of an empty new page can grow from its centre.
  if (effect_ == TransitionEffect::Appear && (a_.new_rect.Width() <= 0 || a_.new_rect.Height() <= 0)) ended_ = true;
}

bool TransitionFrames::Next(TransitionFrame& frame) {
  if (ended_) return false;
  frame = TransitionFrame{};
  frame.delay = a_.frame_delay;
  ++k_;
  bool last = false;
  switch (effect_) {
    case TransitionEffect::Shift: last = ShiftFrame(frame); break;
    case TransitionEffect::Expansion: last = ExpansionFrame(frame); break;
    case TransitionEffect::TotalShift: last = TotalShiftFrame(frame); break;
    case TransitionEffect::Push: last = PushFrame(frame); break;
    case TransitionEffect::Replace: {
      Box block;
      last = ReplaceWipe(a_.forward, a_.vertical, a_.union_rect, a_.step, k_, block);
      frame.AddInPlace(FramePicture::NewView, block);
      break;
    }
    case TransitionEffect::ReplaceCenter: last = ReplaceCenterFrame(frame); break;
    case TransitionEffect::ReplaceTwice: last = ReplaceTwiceFrame(frame); break;
    case TransitionEffect::TotalRotation: last = RotationFrame(frame); break;
    case TransitionEffect::Appear: last = AppearFrame(frame); break;
    case TransitionEffect::Checkerboard: last = CheckerboardFrame(frame); break;
    case TransitionEffect::TurningPage: last = TurningPageFrame(frame); break;
    case TransitionEffect::TurningDoublePage: last = TurningDoublePageFrame(frame); break;
  }
  frame.last = last;
  ended_ = last;
  return true;
}

bool TransitionFrames::ShiftFrame(TransitionFrame& f) const {
  const Edges &n = a_.new_rect, &u = a_.union_rect;
  const int sk = a_.step * k_;
  if (a_.forward && !a_.vertical) {
    int x = a_.width - sk;
    const bool last = x <= n.left;
    if (last) x = n.left;
    f.Add(FramePicture::NewView, {n.left, u.top, sk, u.Height()}, {x, u.top, sk, u.Height()});
    return last;
  }
  if (a_.forward) {
    int y = a_.height - sk;
    const bool last = y <= n.top;
    if (last) y = n.top;
    f.Add(FramePicture::NewView, {u.left, n.top, u.Width(), sk}, {u.left, y, u.Width(), sk});
    return last;
  }
  if (!a_.vertical) {
    const int w = std::min(sk, n.right);
    f.Add(FramePicture::NewView, {n.right - w, u.top, w, u.Height()}, {0, u.top, w, u.Height()});
    return sk >= n.right;
  }
  const int h = std::min(sk, n.bottom);
  f.Add(FramePicture::NewView, {u.left, n.bottom - h, u.Width(), h}, {u.left, 0, u.Width(), h});
  return sk >= n.bottom;
}

bool TransitionFrames::ExpansionFrame(TransitionFrame& f) const {
  const Edges &n = a_.new_rect, &u = a_.union_rect;
  const int sk = a_.step * k_;
  Box strip;
  int extent = 0;
  if (a_.forward && !a_.vertical) {
    extent = u.right - n.left;
    strip = {n.left, u.top, extent, u.Height()};
  } else if (a_.forward) {
    extent = u.bottom - n.top;
    strip = {u.left, n.top, u.Width(), extent};
  } else if (!a_.vertical) {
    extent = n.right - u.left;
    strip = {u.left, u.top, extent, u.Height()};
  } else {
    extent = n.bottom - u.top;
    strip = {u.left, u.top, u.Width(), extent};
  }
  const int band = std::min(sk, extent);
  Box dest;
  if (a_.forward && !a_.vertical) {
    dest = {u.right - band, u.top, band, u.Height()};
  } else if (a_.forward) {
    dest = {u.left, u.bottom - band, u.Width(), band};
  } else if (!a_.vertical) {
    dest = {u.left, u.top, band, u.Height()};
  } else {
    dest = {u.left, u.top, u.Width(), band};
  }
  f.Add(FramePicture::NewView, strip, dest);
  return sk >= extent;
}

bool TransitionFrames::TotalShiftFrame(TransitionFrame& f) const {
  const Edges& u = a_.union_rect;
  const int sk = a_.step * k_;
  const int W = a_.width, H = a_.height;
  if (a_.vertical) {
    if (a_.forward) {
      f.Add(FramePicture::OldView, {u.left, sk, u.Width(), H - sk}, {u.left, 0, u.Width(), H - sk});
      f.Add(FramePicture::NewView, {u.left, 0, u.Width(), sk}, {u.left, std::max(H - sk, 0), u.Width(), sk});
    } else {
      f.Add(FramePicture::OldView, {u.left, 0, u.Width(), H - sk}, {u.left, sk, u.Width(), H - sk});
      const int h = std::min(sk, H);
      f.Add(FramePicture::NewView, {u.left, H - h, u.Width(), h}, {u.left, 0, u.Width(), h});
    }
    return sk >= H;
  }
  if (a_.forward) {
    f.Add(FramePicture::OldView, {sk, u.top, W - sk, u.Height()}, {0, u.top, W - sk, u.Height()});
    f.Add(FramePicture::NewView, {0, u.top, sk, u.Height()}, {std::max(W - sk, 0), u.top, sk, u.Height()});
  } else {
    f.Add(FramePicture::OldView, {0, u.top, W - sk, u.Height()}, {sk, u.top, W - sk, u.Height()});
    const int w = std::min(sk, W);
    f.Add(FramePicture::NewView, {W - w, u.top, w, u.Height()}, {0, u.top, w, u.Height()});
  }
  return sk >= W;
}

bool TransitionFrames::PushFrame(TransitionFrame& f) const {
  const Edges& u = a_.union_rect;
  const int sk = a_.step * k_;
  const int W = a_.width, H = a_.height;
  if (a_.vertical) {
    const int e = std::min(sk, H), d = std::max(H - sk, 0);
    const Box whole{u.left, 0, u.Width(), H};
    if (a_.forward) {
      f.Add(FramePicture::OldView, whole, {u.left, 0, u.Width(), d});
      f.Add(FramePicture::NewView, whole, {u.left, H - e, u.Width(), e});
    } else {
      f.Add(FramePicture::OldView, whole, {u.left, H - d, u.Width(), d});
      f.Add(FramePicture::NewView, whole, {u.left, 0, u.Width(), e});
    }
    return sk >= H;
  }
  const int e = std::min(sk, W), d = std::max(W - sk, 0);
  const Box whole{0, u.top, W, u.Height()};
  if (a_.forward) {
    f.Add(FramePicture::OldView, whole, {0, u.top, d, u.Height()});
    f.Add(FramePicture::NewView, whole, {W - e, u.top, e, u.Height()});
  } else {
    f.Add(FramePicture::OldView, whole, {W - d, u.top, d, u.Height()});
    f.Add(FramePicture::NewView, whole, {0, u.top, e, u.Height()});
  }
  return sk >= W;
}

bool TransitionFrames::ReplaceCenterFrame(TransitionFrame& f) const {
  const Edges& u = a_.union_rect;
  const int sk = a_.step * k_;
  bool last = false;
  if (a_.vertical) {
    int y = HalfOf(u.top, u.bottom, sk);
    if (y <= u.top) {
      y = u.top;
      last = true;
    }
    f.AddInPlace(FramePicture::NewView, {u.left, y, u.Width(), sk});
  } else {
    int x = HalfOf(u.left, u.right, sk);
    if (x <= u.left) {
      x = u.left;
      last = true;
    }
    f.AddInPlace(FramePicture::NewView, {x, u.top, sk, u.Height()});
  }
  return last;
}

bool TransitionFrames::ReplaceTwiceFrame(TransitionFrame& f) {
  // Each wipe takes half the frame time; the first runs forward, the second
  // backward, whatever the page direction.
  f.delay = a_.frame_delay / 2;
  Box block;
  const bool wipe_ends = ReplaceWipe(phase_ == 1, a_.vertical, part_, a_.step, k_, block);
  f.AddInPlace(FramePicture::NewView, block);
  if (!wipe_ends) return false;
  if (phase_ == 2) return true;
  phase_ = 2;
  k_ = 0;
  const Edges& u = a_.union_rect;
  if (a_.vertical) {
    part_ = a_.forward ? Edges{part_.right, u.right, u.top, u.bottom} : Edges{u.left, part_.left, u.top, u.bottom};
  } else {
    part_ = a_.forward ? Edges{u.left, u.right, part_.bottom, u.bottom} : Edges{u.left, u.right, u.top, part_.top};
  }
  return false;
}

bool TransitionFrames::RotationFrame(TransitionFrame& f) {
  const Edges &o = a_.old_rect, &n = a_.new_rect, &u = a_.union_rect;
  const int sk = a_.step * k_;
  if (phase_ == 1) {
    const int size = std::max((a_.vertical ? o.Height() : o.Width()) - sk, 0);
    if (size == 0) {
      // Flat: this frame draws nothing and the new page starts opening.
      phase_ = 2;
      k_ = 0;
      return false;
    }
    if (a_.vertical) {
      f.Add(FramePicture::OldView, {u.left, o.top, u.Width(), o.Height()},
            {u.left, HalfOf(o.top, o.bottom, size), u.Width(), size});
    } else {
      f.Add(FramePicture::OldView, {o.left, u.top, o.Width(), u.Height()},
            {HalfOf(o.left, o.right, size), u.top, size, u.Height()});
    }
    f.clear = f.copy_count > 0;
    return false;
  }
  // The new page opens about the old page's centre line.
  if (a_.vertical) {
    const int size = std::min(sk, n.Height());
    f.Add(FramePicture::NewView, {u.left, n.top, u.Width(), n.Height()},
          {u.left, HalfOf(o.top, o.bottom, size), u.Width(), size});
    return sk >= n.Height();
  }
  const int size = std::min(sk, n.Width());
  f.Add(FramePicture::NewView, {n.left, u.top, n.Width(), u.Height()},
        {HalfOf(o.left, o.right, size), u.top, size, u.Height()});
  return sk >= n.Width();
}

bool TransitionFrames::AppearFrame(TransitionFrame& f) const {
  const Edges& n = a_.new_rect;
  const int sk = a_.step * k_;
  int dw = 0, dh = 0;
  bool last = false;
  if (n.Height() < n.Width()) {
    dw = std::min(n.Width(), sk);
    dh = platform::RoundHalfEvenToInt(static_cast<double>(dw) * n.Height() / n.Width());
    last = sk > n.Width();
  } else {
    dh = std::min(n.Height(), sk);
    dw = platform::RoundHalfEvenToInt(static_cast<double>(dh) * n.Width() / n.Height());
    last = sk > n.Height();
  }
  f.Add(FramePicture::NewView, {n.left, n.top, n.Width(), n.Height()},
        {HalfOf(n.left, n.right, dw), HalfOf(n.top, n.bottom, dh), dw, dh});
  return last;
}

bool TransitionFrames::CheckerboardFrame(TransitionFrame& f) {
  const Edges& u = a_.union_rect;
  const int a = cells_;
  const int count = a * a;
  f.delay = a_.frame_delay / (a_.speed / 2.0 + 5);
  const int c = platform::RoundHalfEvenToInt(u.Width() / static_cast<double>(a));
  const int d = platform::RoundHalfEvenToInt(u.Height() / static_cast<double>(a));
  int idx = std::clamp(platform::RoundHalfEvenToInt(draw_() * (count - 1)), 0, count - 1);
  while (used_[static_cast<std::size_t>(idx)]) idx = (idx + 1) % count;
  used_[static_cast<std::size_t>(idx)] = 1;
  const int x = std::max(0, (idx % a) * c + u.left - 1);
  const int y = std::max(0, (idx / a) * d + u.top - 1);
  int w = c + 2, h = d + 2;
  if (x + w > u.right) w = u.right - x;
  if (y + h > u.bottom) h = u.bottom - y;
  f.AddInPlace(FramePicture::NewView, {x, y, w, h});
  return k_ >= count;
}

int TransitionFrames::FoldEdge() const {
  const Edges& u = a_.union_rect;
  const int sk = a_.step * k_;
  if (a_.forward) return a_.vertical ? u.bottom - sk : u.right - sk;
  return a_.vertical ? u.top + sk : u.left + sk;
}

bool TransitionFrames::TurningPageFrame(TransitionFrame& f) {
  const Edges &o = a_.old_rect, &n = a_.new_rect, &u = a_.union_rect;
  const int e = FoldEdge();
  const bool v = a_.vertical;
  // Along the axis of motion: the near/far coordinates and extents.
  const int n_lo = v ? n.top : n.left, n_hi = v ? n.bottom : n.right, n_size = n_hi - n_lo;
  const int o_lo = v ? o.top : o.left, o_hi = v ? o.bottom : o.right, o_size = o_hi - o_lo;
  // Builds a box from a span along the axis and the union across it.
  auto along = [&](int lo, int size) {
    return v ? Box{u.left, lo, u.Width(), size} : Box{lo, u.top, size, u.Height()};
  };
  TransitionFrame parts;
  if (a_.forward) {
    // The old page folds towards its near edge; the new one is uncovered.
    if (!old_done_) {
      int size = e - o_lo;
      if (size <= 0) {
        old_done_ = true;
      } else {
        size = std::min(size, o_size);
        parts.Add(FramePicture::OldView, along(o_lo, o_size), along(o_lo, size));
      }
    }
    int r = -1;
    if (new_done_) {
      r = n_size;
    } else if (e < n_hi) {
      r = n_hi - e;
      if (r > n_size) {
        r = n_size;
        new_done_ = true;
      }
    }
    if (r >= 0) parts.AddInPlace(FramePicture::NewView, along(n_hi - r, r));
  } else {
    // The new page unfolds from its near edge over the old one.
    if (!old_done_) {
      if (e < o_lo) {
        parts.AddInPlace(FramePicture::OldView, along(o_lo, o_size));
      } else {
        const int size = o_hi - e;
        if (size <= 0) {
          old_done_ = true;
        } else {
          parts.AddInPlace(FramePicture::OldView, along(e, size));
        }
      }
    }
    int r = -1;
    if (new_done_) {
      r = n_size;
    } else if (e > n_lo) {
      r = e - n_lo;
      if (r > n_size) {
        r = n_size;
        new_done_ = true;
      }
    }
    if (r >= 0) parts.Add(FramePicture::NewView, along(n_lo, n_size), along(n_lo, r));
  }
  if (parts.copy_count > 0) {
    parts.clear = true;
    parts.delay = f.delay;
    f = parts;
  }
  return old_done_ && new_done_;
}

bool TransitionFrames::TurningDoublePageFrame(TransitionFrame& f) {
  const Edges &o = a_.old_rect, &n = a_.new_rect, &u = a_.union_rect;
  const int e = FoldEdge();
  const bool v = a_.vertical;
  const bool fwd = a_.forward;
  const int n_lo = v ? n.top : n.left, n_hi = v ? n.bottom : n.right, n_size = n_hi - n_lo;
  const int o_lo = v ? o.top : o.left, o_hi = v ? o.bottom : o.right, o_size = o_hi - o_lo;
  const int u_lo = v ? u.top : u.left, u_hi = v ? u.bottom : u.right, u_size = u_hi - u_lo;
  const double o_mid = (static_cast<double>(o_lo) + o_hi) * 0.5;
  const double n_mid = (static_cast<double>(n_lo) + n_hi) * 0.5;
  const int half_u = platform::RoundHalfEvenToInt(u_size * 0.5 + 1);
  auto along = [&](int lo, int size) {
    return v ? Box{u.left, lo, u.Width(), size} : Box{lo, u.top, size, u.Height()};
  };
  TransitionFrame parts;
  Box fixed;
  FramePicture fixed_picture;
  if (phase_ == 1) {
    // The near half of the old pair stays.
    fixed_picture = FramePicture::OldView;
    fixed = fwd ? along(u_lo, half_u)
                : along(platform::RoundHalfEvenToInt((static_cast<double>(u_lo) + u_hi) * 0.5 - 1), half_u);
    // The far half of the old pair folds onto its centre line.
    Box old_source, old_dest;
    if (!old_done_) {
      const int oc = platform::RoundHalfEvenToInt(o_mid), oh = platform::RoundHalfEvenToInt(o_size * 0.5);
      if (fwd) {
        int d = platform::RoundHalfEvenToInt(e - o_mid);
        if (d <= 0) {
          old_done_ = true;
        } else {
          if (e > o_hi) d = oh;
          old_source = along(oc, oh);
          old_dest = along(oc, d);
        }
      } else if (v) {
        if (e < o_lo) {
          old_source = old_dest = along(o_lo, o_size);
        } else {
          const int d = platform::RoundHalfEvenToInt(o_mid - e);
          if (d <= 0) {
            old_done_ = true;
          } else {
            old_source = along(o_lo, oh);
            old_dest = along(e, d);
          }
        }
      } else {
        int d = oh, x = o_lo;
        if (e > o_lo) {
          d = platform::RoundHalfEvenToInt(o_mid - e);
          x = e;
          if (d <= 0) old_done_ = true;
        }
        if (!old_done_) {
          old_source = along(o_lo, oh);
          old_dest = along(x, d);
        }
      }
    }
    parts.Add(FramePicture::OldView, old_source, old_dest);
    // The far half of the new pair is uncovered up to the fold edge.
    int r = -1;
    const int limit = platform::RoundHalfEvenToInt(n_size * 0.5);
    if (new_done_) {
      r = limit;
    } else if (fwd ? e < n_hi : e > n_lo) {
      r = fwd ? n_hi - e : e - n_lo;
      if (r > n_size / 2.0) {
        r = limit;
        new_done_ = true;
      }
    }
    if (r >= 0) parts.AddInPlace(FramePicture::NewView, fwd ? along(n_hi - r, r) : along(n_lo, r));
  } else {
    // The far half of the new pair stays.
    fixed_picture = FramePicture::NewView;
    if (fwd) {
      fixed = v ? along(platform::RoundHalfEvenToInt((static_cast<double>(u_lo) + u_hi) * 0.5 - 1), half_u)
                : along(platform::RoundHalfEvenToInt(n_mid - 1), half_u);
    } else {
      fixed = along(u_lo, half_u);
    }
    // What of the old pair is not yet covered.
    if (!old_done_) {
      if (fwd) {
        const int size = e - o_lo;
        if (size <= 0) {
          old_done_ = true;
        } else {
          parts.AddInPlace(FramePicture::OldView, along(o_lo, std::min(size, o_size)));
        }
      } else if (e < o_lo) {
        parts.AddInPlace(FramePicture::OldView, along(o_lo, o_size));
      } else {
        const int size = o_hi - e;
        if (size < 1) {
          old_done_ = true;
        } else {
          parts.AddInPlace(FramePicture::OldView, along(e, size));
        }
      }
    }
    // The near half of the new pair unfolds from its centre line.
    const int nc = platform::RoundHalfEvenToInt(n_mid), nh = platform::RoundHalfEvenToInt(n_size * 0.5);
    bool shown = true;
    int d = nh;
    if (!new_done_) {
      if (fwd && e >= n_hi) {
        shown = false;
      } else {
        d = platform::RoundHalfEvenToInt(fwd ? n_mid - e : e - n_mid);
        if (d > nh) {
          d = nh;
          new_done_ = true;
        }
      }
    }
    if (shown) {
      if (fwd) {
        parts.Add(FramePicture::NewView, along(n_lo, nh), along(platform::RoundHalfEvenToInt(n_mid - d), d));
      } else {
        parts.Add(FramePicture::NewView, along(nc, nh), along(nc, d));
      }
    }
  }
  if (parts.copy_count > 0) {
    // Cleared, then the fixed half, then the old part, then the new part.
    f.clear = true;
    f.Add(fixed_picture, fixed, fixed);
    for (int i = 0; i < parts.copy_count; ++i) f.Add(parts.copies[i].picture, parts.copies[i].source, parts.copies[i].dest);
  }
  if (!(old_done_ && new_done_)) return false;
  if (phase_ == 2) return true;
  phase_ = 2;
  old_done_ = new_done_ = false;
  return false;
}

}  // namespace folivant
