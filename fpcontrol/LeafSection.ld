/* The leaf section starts a page, and the leaves that load the control word come first in it, so
 * that they share one page at offsets fixed by their own units, whatever is linked around them.
 * The processor predicts the word an FLDCW loads from a hash of the instruction's address; two
 * FLDCWs that load different words and share an entry of that hash cost a pipeline flush at every
 * call. Within one page the hash depends only on the offsets, which the layout fixes. */
SECTIONS
{
  trunc32_asm : ALIGN(4096)
  {
    KEEP(*(trunc32_asm.cw))
    *(trunc32_asm)
  }
}
INSERT AFTER .text;
