/* The leaf section starts a page, and the leaves that load the control word come first in it, so
 * that they share one page at offsets fixed by their own units, whatever is linked around them.
 * The processor predicts the word an FLDCW loads from a hash of the instruction's address (and, on
 * family 26, of the path that led there); two FLDCWs that load different words and share an entry
 * cost a pipeline flush at every call. Within one page the hash depends only on the offsets, which
 * the layout fixes. On family 26 model 2 a leaf's own pair clashes at a few offsets modulo 0x200
 * set by their distance, and a Double or Single leaf whose first FLDCW lies at 3 modulo 0x20
 * clashes with a loop that calls it from two sites at some offsets of the loop; each such leaf
 * starts a 64-byte line (its unit aligns it), where neither happens, wherever the loops lie
 * (control_word_probe scan, pairs and callers64; tests/candidates/LeafPlacementTest.cpp). */
SECTIONS
{
  trunc32_asm : ALIGN(4096)
  {
    KEEP(*(trunc32_asm.cw))
    *(trunc32_asm)
  }
}
INSERT AFTER .text;
